# Runs PROGRAM on answers from a file that holds a Ctrl-Z byte (0x1A) after the
# third answer. On Windows standard input is in text mode, where that byte ends
# the input: the run ends with status 1 before the fourth answer, having written
# no bound line. Elsewhere it is an ordinary byte, the one character taken after
# the number 21, and the run goes on to its end.
# In a cross build the program runs under EMULATOR, given by the build.
file(WRITE ${WORK}/ctrl_z.in "7 7 21")
# The byte itself, appended after the text.
string(ASCII 26 ctrl_z)
file(APPEND ${WORK}/ctrl_z.in "${ctrl_z}50\n\n")
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${WORK}/ctrl_z.in
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(WINDOWS)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "Ctrl-Z did not end the input: status ${status}, output:\n${out}")
  endif()
  if(out MATCHES "diss\\(")
    message(FATAL_ERROR "a bound line after Ctrl-Z: the fourth answer was read past it")
  endif()
  if(NOT err MATCHES "nput ended before all four answers were given")
    message(FATAL_ERROR "no line on standard error says that input ended: '${err}'")
  endif()
else()
  if(NOT status EQUAL 0 OR NOT out MATCHES "\ndiss\\(7,7,21\\) 0\n")
    message(FATAL_ERROR "the byte 0x1A after 21 should be taken as its one character; "
                        "status ${status}, output:\n${out}")
  endif()
endif()
