# The layering check on small trees of its own: a tree that keeps the floors
# passes, and each kind of include against them fails with its file and line.
# Run as: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

# A tree that keeps the floors: the frame on the forms and the platform, a form
# on its subsystem and the Qt platform, a tool on the synthetic sky, which
# includes a file of its own folder.
set(sound
  "src/platform/Text.h" ""
  "src/platform/qt/Widget.h" "#include \"platform/Text.h\"\n#include <QWidget>"
  "src/report/Lines.h" "#include \"platform/Text.h\""
  "src/report/forms/Form.h" "#include \"report/Lines.h\"\n#include \"platform/qt/Widget.h\""
  "src/frame/Frame.cpp" "#include \"report/forms/Form.h\"\n#include \"platform/Text.h\""
  "tools/synthetic/Sky.h" "#include \"Stars.h\""
  "tools/synthetic/Stars.h" ""
  "tools/tool.cpp" "#include \"synthetic/Sky.h\"\n#include \"report/Lines.h\""
  "tests/support/Fixture.h" "")

# One file added to the sound tree, and what the check must say of it.
set(cases
  "src/report/forms/Wiring.cpp" "#include \"frame/Frame.cpp\""
    "src/report/forms/Wiring.cpp: #include \"frame/Frame.cpp\": reaches src/frame, which is not below src/report/forms"
  "src/report/forms/Relative.cpp" "#include \"../../frame/Frame.cpp\""
    "src/report/forms/Relative.cpp: #include \"../../frame/Frame.cpp\": reaches src/frame"
  "src/platform/Down.cpp" "#  include <platform/qt/Widget.h>"
    "src/platform/Down.cpp: #  include <platform/qt/Widget.h>: reaches src/platform/qt, which is not below src/platform"
  "src/report/Up.cpp" "#include \"report/forms/Form.h\""
    "src/report/Up.cpp: #include \"report/forms/Form.h\": reaches src/report/forms"
  "tools/Windows.cpp" "#include \"frame/Frame.cpp\""
    "tools/Windows.cpp: #include \"frame/Frame.cpp\": reaches src/frame, which is not below tools"
  "tools/other.cpp" "#include \"../tests/support/Fixture.h\""
    "tools/other.cpp: #include \"../tests/support/Fixture.h\": reaches tests/support/Fixture.h"
  "src/frame/Tested.cpp" "#include \"support/Fixture.h\""
    "src/frame/Tested.cpp: #include \"support/Fixture.h\": reaches tests/support/Fixture.h"
  "src/report/Widgets.cpp" "#include <QString>"
    "src/report/Widgets.cpp: #include <QString>: a Qt header in src/report"
  "src/newfolder/New.cpp" ""
    "src/newfolder/New.cpp: src/newfolder has no floor in the layering table")

function(write_tree tree)
  file(REMOVE_RECURSE "${tree}")
  list(LENGTH sound n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET sound ${i} path)
    list(GET sound ${j} text)
    file(WRITE "${tree}/${path}" "${text}\n")
  endforeach()
endfunction()

function(run_check tree out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  # The message is wrapped at the terminal's width; join it again.
  string(REGEX REPLACE "\n +" " " text "${o}${e}")
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
write_tree("${WORK}/sound")
run_check("${WORK}/sound" rc text)
if(NOT rc EQUAL 0)
  list(APPEND failures "the sound tree was refused:\n${text}")
endif()

list(LENGTH cases n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} path)
  list(GET cases ${j} line)
  list(GET cases ${k} expected)
  set(tree "${WORK}/case${i}")
  write_tree("${tree}")
  file(WRITE "${tree}/${path}" "${line}\n")
  run_check("${tree}" rc text)
  string(FIND "${text}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    list(APPEND failures "${path} (exit ${rc}) should give\n  ${expected}\nbut gave\n${text}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
