# Installs the build in BUILD_DIR under a fresh PREFIX and checks what lands
# there: the program, which runs, and veldrim-report beside it, which reads the
# program's output, with their manual pages; and where the build has it
# (RUNS_NAME), veldrim-runs and its page.
# In a cross build the program runs under EMULATOR, given by the build.

# The installed manual page of a command: there, and a section 1 page titled
# after the command, dated and carrying the project's version (VERSION).
function(check_page command title)
  set(page ${PREFIX}/share/man/man1/${command}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "no manual page at ${page}")
  endif()
  file(STRINGS ${page} first LIMIT_COUNT 1)
  if(NOT first MATCHES "^\\.TH ${title} 1 \"[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\" \"veldrim ${VERSION}\" ")
    message(FATAL_ERROR "${page} does not start as a dated section 1 page of veldrim ${VERSION}: "
                        "${first}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

# The licence beside the README: LICENSE on Windows, the copyright file made from
# it elsewhere, with the changelog of this version.
if(WINDOWS)
  set(licence ${PREFIX}/LICENSE)
else()
  set(licence ${PREFIX}/share/doc/veldrim/copyright)
  file(STRINGS ${PREFIX}/share/doc/veldrim/changelog newest LIMIT_COUNT 1)
  if(NOT newest MATCHES "^veldrim \\(${VERSION}\\) ")
    message(FATAL_ERROR "the installed changelog does not start with ${VERSION}: ${newest}")
  endif()
endif()
file(READ ${licence} text)
if(NOT text MATCHES "Permission is hereby granted, free of charge")
  message(FATAL_ERROR "${licence} does not hold the licence")
endif()
execute_process(COMMAND ${EMULATOR} ${PREFIX}/bin/${PROGRAM_NAME}
  INPUT_FILE ${INPUT}
  OUTPUT_VARIABLE out
  RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "the installed program ran wrong (status ${status}):\n${out}")
endif()
check_page(veldrim VELDRIM)

# veldrim-report beside the program: it reads what the installed program wrote.
file(WRITE ${PREFIX}/run.txt "${out}")
execute_process(COMMAND ${EMULATOR} ${PREFIX}/bin/${REPORT_NAME} ${PREFIX}/run.txt
  OUTPUT_VARIABLE said
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT said MATCHES "the report holds")
  message(FATAL_ERROR "the installed veldrim-report ran wrong (status ${status}):\n${said}")
endif()
check_page(veldrim-report VELDRIM-REPORT)

if(RUNS_NAME)
  execute_process(COMMAND ${EMULATOR} ${PREFIX}/bin/${RUNS_NAME} --version
    OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^veldrim-runs [0-9]")
    message(FATAL_ERROR "the installed veldrim-runs ran wrong (status ${status}): ${out}")
  endif()
  check_page(veldrim-runs VELDRIM-RUNS)
endif()
