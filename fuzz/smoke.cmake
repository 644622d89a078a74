# A short fuzzing run for the test suite: mutates the seeds in SEEDS for a
# fixed number of runs. New inputs and crash reports go to SCRATCH, never
# into the committed corpus.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${FUZZER} -runs=20000 -max_total_time=120
                        -artifact_prefix=${SCRATCH}/ ${SCRATCH} ${SEEDS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer found a failing input (exit ${result}); see ${SCRATCH}")
endif()
