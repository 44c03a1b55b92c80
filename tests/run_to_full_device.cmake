# Runs PROGRAM with its standard output on the full device, where every write
# fails: with all four answers (INPUT), with no input at all and with two answers.
# Each run must say on standard error why it ended, the failed write with its
# cause, and end with status 1.
# In a cross build the program runs under EMULATOR, given by the build.
# CAUSE_KNOWN is OFF for a C library that gives no cause by the time of the check.
# The device and standard error (a pipe) are different places, so that the
# message after a prompt starts without a line end.
if(CAUSE_KNOWN)
  set(failed "veldrim: error writing standard output: No space left on device\n")
else()
  set(failed "veldrim: error writing standard output\n")
endif()
set(ended "veldrim: input ended before all four answers were given\n")
file(WRITE ${WORK}/two_answers.in "5\n3\n")

foreach(case "all four answers" "no input" "two answers")
  if(case STREQUAL "all four answers")
    set(input ${INPUT})
    set(expected "${failed}")
  elseif(case STREQUAL "no input")
    set(input /dev/null)
    set(expected "${ended}${failed}")
  else()
    set(input ${WORK}/two_answers.in)
    set(expected "${ended}${failed}")
  endif()
  execute_process(COMMAND ${EMULATOR} ${PROGRAM}
    INPUT_FILE ${input}
    OUTPUT_FILE /dev/full
    ERROR_VARIABLE err
    RESULT_VARIABLE status)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "${case}: exit status ${status}, expected 1; stderr: ${err}")
  endif()
  if(NOT err STREQUAL expected)
    message(FATAL_ERROR
      "${case}: standard error differs.\n--- got ---\n${err}--- expected ---\n${expected}")
  endif()
endforeach()
