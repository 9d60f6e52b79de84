# Runs PROGRAM, which leaks 4096 bytes, and fails unless the leak check
# failed the run and named that leak.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the leak check passed a program that leaks:\n${out}")
endif()
if(NOT out MATCHES "Direct leak of 4096 byte\\(s\\) in 1 object\\(s\\)")
  message(FATAL_ERROR "the run failed (${rc}) without reporting the leak:\n${out}")
endif()
