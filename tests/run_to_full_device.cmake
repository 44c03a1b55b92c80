# Runs PROGRAM with INPUT on its standard input and its standard output on the
# full device, where every write fails: the run must say so on standard error and
# end with status 1.
# In a cross build the program runs under EMULATOR, given by the build.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${INPUT}
  OUTPUT_FILE /dev/full
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
# CAUSE_KNOWN is OFF for a C library that gives no cause by the time of the check.
if(CAUSE_KNOWN)
  set(expected "veldrim: error writing standard output: No space left on device\n")
else()
  set(expected "veldrim: error writing standard output\n")
endif()
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1; stderr: ${err}")
endif()
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "standard error differs.\n--- got ---\n${err}--- expected ---\n${expected}")
endif()
