# The plot script on files with nothing to draw: each is refused with status 1
# and a message that says why (an empty file, another program's output, a run
# that ended in the dialogue, a run without sweeps).
find_program(GNUPLOT gnuplot)
if(NOT GNUPLOT)
  message("gnuplot is not installed: the picture is not drawn")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(banner "\nGENERATION OF VELDRIMs. https://example.org/veldrim \n\n")
file(WRITE ${WORK}/empty.txt "")
file(WRITE ${WORK}/foreign.txt "total 0\nsomething else\n")
file(WRITE ${WORK}/dialogue.txt "${banner}Number of rows? v=Number of columns? b=")
file(WRITE ${WORK}/no_sweeps.txt "${banner}Number of rows? v=Number of columns? b=Number of ones? u=\
Maximum number of iterations? Niter=\ndiss(3,3,6) 0\n\n 1 1 0   2   1 1\n 0 1 1   2   1\n\
 1 0 1   2  \n\n 2 2 2       0\n\n OPTIMAL\n\nPress any key to exit\n")
foreach(case "empty;is empty: the command that saved the run wrote nothing"
              "foreign;is not a veldrim run's output"
              "dialogue;ends in the dialogue, before the search"
              "no_sweeps;no progress lines in")
  list(GET case 0 name)
  list(GET case 1 said)
  execute_process(COMMAND bash ${PLOT_SCRIPT} ${WORK}/${name}.txt ${WORK}/${name}.png
    OUTPUT_VARIABLE out ERROR_VARIABLE complaint RESULT_VARIABLE status)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "${name}: status ${status}, expected 1: ${complaint}")
  endif()
  string(FIND "${complaint}" "${said}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${name}: the script does not say '${said}': ${complaint}")
  endif()
  if(EXISTS ${WORK}/${name}.png)
    message(FATAL_ERROR "${name}: a picture was drawn")
  endif()
endforeach()
