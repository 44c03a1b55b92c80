# Runs PROGRAM with INPUT on its standard input through a pipe and compares its
# whole standard output with EXPECTED, byte for byte.
# In a cross build the program runs under EMULATOR, given by the build.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, stderr: ${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected standard error: ${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "output differs.\n--- got ---\n${out}\n--- expected ---\n${expected}")
endif()
