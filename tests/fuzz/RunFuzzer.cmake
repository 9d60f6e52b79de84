# Targets that write scratch files do so in memory where the machine has it.
if(IS_DIRECTORY /dev/shm)
  set(ENV{TMPDIR} /dev/shm)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SEEDS} ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "seed generator failed: ${rc}")
endif()
# A fixed seed: the same inputs on every run, so a result never depends on luck.
execute_process(COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=8192 -rss_limit_mb=2048 ${WORK}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer found a fault: ${rc}")
endif()
