# Runs a fuzzer once over every file in INPUTS (the inputs that once made
# it fail), without mutating them: -runs=0 executes the given corpus only.
file(GLOB inputs ${INPUTS}/*)
if(NOT inputs)
  return()
endif()
execute_process(COMMAND ${FUZZER} -runs=0 ${INPUTS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a regression input fails again (exit ${result})")
endif()
