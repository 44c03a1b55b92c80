# Names every test that ctest skipped, with what it needs, from ctest's JUnit
# report: cmake -DREPORT=build/tests.xml -P tools/skipped_tests.cmake
# (make test and the other suites run it after ctest). A test that skips says
# why in its output: a line "SKIP: ..." (the scripts), a line that says what is
# not installed (the pictures), or GoogleTest's message after "Skipped". Prints
# nothing when no test was skipped, or when there is no report (a ctest older
# than 3.21 writes none).
if(NOT EXISTS "${REPORT}")
  return()
endif()
file(READ "${REPORT}" report)

# The text of an XML attribute or element with its five entities resolved.
function(unescape text result)
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&apos;" "'" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

set(skipped "")
set(count 0)
# Each test case on its own: the report holds one element per test.
string(REPLACE "</testcase>" "</testcase>\n" report "${report}")
string(REGEX MATCHALL "<testcase [^\n]*status=\"notrun\"[^\n]*\n?([^<]|<[^/]|</[^t])*</testcase>"
       cases "${report}")
foreach(case IN LISTS cases)
  string(REGEX MATCH "name=\"([^\"]*)\"" ignored "${case}")
  unescape("${CMAKE_MATCH_1}" name)
  set(why "")
  string(REGEX MATCH "<system-out>(.*)</system-out>" ignored "${case}")
  unescape("${CMAKE_MATCH_1}" output)
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(after_skipped FALSE)
  foreach(line IN LISTS lines)
    if(after_skipped AND NOT line STREQUAL "")
      set(why "${line}")
      break()
    endif()
    if(line MATCHES "^SKIP: (.*)$")
      set(why "${CMAKE_MATCH_1}")
      break()
    elseif(line MATCHES "is not installed")
      set(why "${line}")
      break()
    elseif(line MATCHES ": Skipped$")
      set(after_skipped TRUE)
    endif()
  endforeach()
  if(why STREQUAL "")
    string(REGEX MATCH "<skipped message=\"([^\"]*)\"" ignored "${case}")
    set(why "no reason given (${CMAKE_MATCH_1})")
  endif()
  string(APPEND skipped "  ${name}: ${why}\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 1)
  set(count "1 test")
else()
  set(count "${count} tests")
endif()
if(NOT skipped STREQUAL "")
  message("${count} skipped, each with what it needs:\n${skipped}"
          "(bash .ci/install-deps designs plot ssh installs what the suite's tests need "
          "beyond make test's own.)")
endif()
