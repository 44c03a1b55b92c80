# Runs PROGRAM on two answers, its input ending at the third prompt, with its
# standard output and standard error in two files, then both in one file. The
# message that follows the prompt starts with a line end only where the two
# streams share the file: in two files each stream's text is whole as it is.
# In a cross build the program runs under EMULATOR, given by the build.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/two_answers.in "5\n3\n")
set(message "veldrim: input ended before all four answers were given\n")
set(prompt "Number of ones? u=")

execute_process(COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${WORK}/two_answers.in
  OUTPUT_FILE ${WORK}/out.txt
  ERROR_FILE ${WORK}/err.txt
  RESULT_VARIABLE status)
file(READ ${WORK}/out.txt out)
file(READ ${WORK}/err.txt err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "two files: exit status ${status}, expected 1")
endif()
if(NOT err STREQUAL message)
  message(FATAL_ERROR "two files: standard error differs.\n--- got ---\n${err}--- expected ---\n"
                      "${message}")
endif()
string(LENGTH "${out}" length)
string(LENGTH "${prompt}" tail)
math(EXPR at "${length} - ${tail}")
string(SUBSTRING "${out}" ${at} -1 end)
if(NOT end STREQUAL prompt)
  message(FATAL_ERROR "two files: standard output does not end with the prompt:\n${out}")
endif()

execute_process(COMMAND ${EMULATOR} ${PROGRAM}
  INPUT_FILE ${WORK}/two_answers.in
  OUTPUT_FILE ${WORK}/both.txt
  ERROR_FILE ${WORK}/both.txt
  RESULT_VARIABLE status)
file(READ ${WORK}/both.txt both)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "one file: exit status ${status}, expected 1")
endif()
string(FIND "${both}" "${prompt}\n${message}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "one file: the message does not start on a line of its own after the "
                      "prompt:\n${both}")
endif()
