# Draws the picture of a seeded run with the plot script and checks it: the run
# (SESSION with SEED and the answers ANSWERS) is made, the script turns its output
# into a PNG image, and the points gnuplot drew (its table) are, curve by curve,
# exactly the sweeps and the Q, bestQ and Q* of the run's progress lines.
find_program(GNUPLOT gnuplot)
if(NOT GNUPLOT)
  message("gnuplot is not installed: the picture is not drawn")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE " " "\n" answers "${ANSWERS}\n\n")
file(WRITE ${WORK}/answers.txt "${answers}")
execute_process(COMMAND ${SESSION} ${SEED}
  INPUT_FILE ${WORK}/answers.txt
  OUTPUT_FILE ${WORK}/run.txt
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run (answers ${ANSWERS}, seed ${SEED}) ended with status ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env PLOT_TABLE=${WORK}/table.txt
          bash ${PLOT_SCRIPT} ${WORK}/run.txt ${WORK}/run.png
  OUTPUT_VARIABLE said ERROR_VARIABLE complaint RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the plot script failed (status ${status}): ${complaint}")
endif()

# The run's sweeps: one list of "it value" per curve, as the script draws them.
file(STRINGS ${WORK}/run.txt progress REGEX "^it=")
set(number " *(-?[0-9]+)")
set(line_pattern
    "^it=${number}, updts=${number}, nmins=${number}, Q=${number}, bestQ=${number}, Q\\*=${number}$")
set(want_0 "")
set(want_1 "")
set(want_2 "")
foreach(line IN LISTS progress)
  if(NOT line MATCHES "${line_pattern}")
    message(FATAL_ERROR "not a progress line: '${line}'")
  endif()
  list(APPEND want_0 "${CMAKE_MATCH_1} ${CMAKE_MATCH_4}")
  list(APPEND want_1 "${CMAKE_MATCH_1} ${CMAKE_MATCH_5}")
  list(APPEND want_2 "${CMAKE_MATCH_1} ${CMAKE_MATCH_6}")
endforeach()
list(LENGTH progress sweeps)
if(sweeps LESS 2)
  message(FATAL_ERROR "the run has ${sweeps} progress lines; the case should have more")
endif()
if(NOT said MATCHES "plot: ${sweeps} sweeps drawn into ")
  message(FATAL_ERROR "the script does not say that it drew ${sweeps} sweeps: ${said}")
endif()

# gnuplot's table: a "# Curve N of 3" line opens each curve, its points follow as
# "x y type".
file(STRINGS ${WORK}/table.txt table)
set(curve -1)
foreach(line IN LISTS table)
  if(line MATCHES "^# Curve ([0-9]+) of 3")
    set(curve ${CMAKE_MATCH_1})
    set(got_${curve} "")
  elseif(line MATCHES "^ *(-?[0-9.e+-]+) +(-?[0-9.e+-]+) +[a-z]$")
    if(curve LESS 0)
      message(FATAL_ERROR "a point before the first curve in the table: '${line}'")
    endif()
    list(APPEND got_${curve} "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
  endif()
endforeach()
set(names "Q" "bestQ" "Q*")
foreach(curve 0 1 2)
  list(GET names ${curve} name)
  list(LENGTH want_${curve} want_count)
  list(LENGTH got_${curve} got_count)
  math(EXPR last "${want_count} - 1")
  foreach(i RANGE ${last})
    list(GET want_${curve} ${i} want)
    if(i GREATER_EQUAL got_count)
      message(FATAL_ERROR "the ${name} curve ends after ${got_count} points; the run has ${want_count}")
    endif()
    list(GET got_${curve} ${i} got)
    if(NOT got STREQUAL want)
      math(EXPR line_number "${i} + 1")
      message(FATAL_ERROR "the ${name} curve parts from the run at progress line ${line_number}: "
                          "drawn '${got}', run '${want}' (sweep and ${name})")
    endif()
  endforeach()
  if(got_count GREATER want_count)
    message(FATAL_ERROR "the ${name} curve has ${got_count} points; the run has ${want_count}")
  endif()
endforeach()

# The image: a PNG (its eight-byte signature) of the size drawn, with more in it
# than an empty frame.
file(READ ${WORK}/run.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "run.png is not a PNG image: it starts with ${signature}")
endif()
file(READ ${WORK}/run.png header OFFSET 16 LIMIT 8 HEX)
if(NOT header STREQUAL "000003e800000230")
  message(FATAL_ERROR "run.png is not 1000 x 560 (width and height bytes ${header})")
endif()
# An empty frame of the same size and text, drawn by the same gnuplot, is the
# least a picture without curves can be; the curves and their key add to it.
file(WRITE ${WORK}/empty.gp
  "set terminal pngcairo size 1000,560 font 'Sans,11'\n"
  "set output '${WORK}/empty.png'\n"
  "set title 'v, b, u: bestQ after the sweeps'\n"
  "set xlabel 'sweep (it)'\nset ylabel 'Q'\nset grid\n"
  "set xrange [0:${sweeps}]\nset yrange [0:100]\nplot NaN notitle\n")
execute_process(COMMAND ${GNUPLOT} ${WORK}/empty.gp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gnuplot did not draw the empty frame: ${status}")
endif()
file(SIZE ${WORK}/run.png bytes)
file(SIZE ${WORK}/empty.png empty_bytes)
math(EXPR least "${empty_bytes} + ${MIN_EXTRA_BYTES}")
if(bytes LESS least)
  message(FATAL_ERROR "run.png has ${bytes} bytes, an empty frame ${empty_bytes}: "
                      "the curves and their key should add at least ${MIN_EXTRA_BYTES}")
endif()
