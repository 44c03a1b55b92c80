# Runs PROGRAM under a stack limit of STACK_KB kilobytes, through the shell's
# ulimit, on a full-size shape with a few sweeps: the run must end normally with
# its whole report. The output depends on the clock's seed, so only its frame is
# compared.
# In a cross build the program runs under EMULATOR, given by the build.
# A system that refuses so small a limit skips the test (see SKIP_REGULAR_EXPRESSION
# where the test is added), rather than failing for want of a limit.
execute_process(COMMAND sh -c "ulimit -s ${STACK_KB} 2>/dev/null || exit 99; exec \"$@\""
                sh ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(status EQUAL 99)
  message(STATUS "no stack limit of ${STACK_KB} KB can be set here")
  return()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status} under a ${STACK_KB} KB stack, stderr: ${err}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "unexpected standard error: ${err}")
endif()
# The bound line and two sweeps, then the report to its last line.
if(NOT out MATCHES "\ndiss\\(75,100,3750\\) 810300\nit=  1,[^\n]*\nit=  2,[^\n]*\n\n 1 "
   OR NOT out MATCHES "\n\nPress any key to exit\n$")
  message(FATAL_ERROR "the output is not that of the whole run:\n${out}")
endif()
