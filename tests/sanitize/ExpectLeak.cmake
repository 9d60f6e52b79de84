# Runs PROGRAM, whose menu command leaks 8192 bytes in its item's slot (Qt's
# Core and Gui libraries below it) and 4096 bytes in its menu's slot (Core and
# Widgets), under the leak check's options: LSAN_OPTIONS names the
# suppressions. Fails unless the check fails the run and reports both leaks.
# A library named in the suppressions hides every leak made below it, so each
# of Qt's three is appended in turn to a copy of the suppressions and must
# hide one of the leaks: the leaks' stacks reach it, and the first run would
# fail with that line in the suppressions.
# Run as: cmake -DPROGRAM=<program> -DWORK=<scratch folder> -P ExpectLeak.cmake
set(leaks "Direct leak of 8192 byte\\(s\\) in 1 object\\(s\\)" "Direct leak of 4096 byte\\(s\\) in 1 object\\(s\\)")
set(options "$ENV{LSAN_OPTIONS}")
if(NOT options MATCHES "(^|:)suppressions=([^:]+)")
  message(FATAL_ERROR "LSAN_OPTIONS names no suppressions: ${options}")
endif()
set(suppressions "${CMAKE_MATCH_2}")

# Runs the program with the suppressions file; out_count: how many of the
# leaks it reported.
function(run file out_rc out_count out_text)
  string(REPLACE "suppressions=${suppressions}" "suppressions=${file}" o "${options}")
  set(ENV{LSAN_OPTIONS} "${o}")
  execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT out MATCHES "leaked")
    message(FATAL_ERROR "the program ended (${rc}) before its menu command leaked:\n${out}")
  endif()
  set(n 0)
  foreach(leak ${leaks})
    if(out MATCHES "${leak}")
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_count} ${n} PARENT_SCOPE)
  set(${out_text} "${out}" PARENT_SCOPE)
endfunction()

run("${suppressions}" rc n out)
if(rc EQUAL 0 OR NOT n EQUAL 2)
  message(FATAL_ERROR "with ${suppressions} the leak check (exit ${rc}) did not report both leaks of a menu command:\n${out}")
endif()

file(READ "${suppressions}" kept)
foreach(library libQt6Core libQt6Gui libQt6Widgets)
  set(copy "${WORK}/${library}.supp")
  file(WRITE "${copy}" "${kept}\nleak:${library}\n")
  run("${copy}" rc n out)
  if(n EQUAL 2)
    message(FATAL_ERROR "leak:${library} hid neither leak: their stacks do not reach ${library}, so this check "
                        "would not see it in ${suppressions}:\n${out}")
  endif()
endforeach()
