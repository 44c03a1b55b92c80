# A path wider than the caps of today's widest vectors fails to compile. The
# fast sweep's sources are copied into WORK with one path more, 64 bytes wide,
# added as a new path is added (its enumerator in SweepPath and its row in
# kSweepPathList), and each of its sources is compiled with the build's
# COMPILER: every cap (the batch's draws, the room behind a draw list, the lanes
# of a row mask, the stretches a restart copies) must refuse it with its own
# static_assert. The copy as it is, compiled alike, must compile, so that the
# failure is the wider path's. SOURCE_DIR is the project's source tree.

set(caps
  "a batch's steps hold a map for every 32-bit lane of the widest path"
  "a draw list's spare room takes a whole vector of the widest path"
  "a row mask gives every lane of the widest path a bit of its own"
  "the widest path's vectors end within the stretches a restart copies")

# Copies the folders the fast sweep includes into `dir`, and compiles each of its
# sources there; the compiler's status and messages in `status` and `said`.
function(compile_copy dir status said)
  file(REMOVE_RECURSE ${dir})
  foreach(folder design search fast_sweep)
    file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${dir})
  endforeach()
  if(ARGN)
    set(header ${dir}/fast_sweep/sweep_paths.hpp)
    file(READ ${header} text)
    set(before "${text}")
    string(REPLACE "enum class SweepPath : std::int32_t { generic, avx2 };"
                   "enum class SweepPath : std::int32_t { generic, avx2, wide };" text "${text}")
    string(REPLACE "    {SweepPath::avx2, \"avx2\", 32},\n"
                   "    {SweepPath::avx2, \"avx2\", 32},\n    {SweepPath::wide, \"wide\", 64},\n"
                   text "${text}")
    string(FIND "${text}" "{SweepPath::wide, \"wide\", 64}" added)
    string(FIND "${text}" "avx2, wide };" enumerated)
    if(added EQUAL -1 OR enumerated EQUAL -1)
      message(FATAL_ERROR "sweep_paths.hpp no longer lists its paths as this test adds one: "
                          "the enumeration and the list's row of the AVX2 path were not found")
    endif()
    file(WRITE ${header} "${text}")
  endif()
  set(all_status 0)
  set(all_said "")
  foreach(source sweep_paths sweep_tables table_update sweep_engine)
    execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${dir}
                            ${dir}/fast_sweep/${source}.cpp
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
      set(all_status ${result})
    endif()
    string(APPEND all_said "${out}${err}")
  endforeach()
  set(${status} ${all_status} PARENT_SCOPE)
  set(${said} "${all_said}" PARENT_SCOPE)
endfunction()

compile_copy(${WORK}/as-it-is status said)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fast sweep's sources as they are did not compile here:\n${said}")
endif()
compile_copy(${WORK}/with-a-wider-path status said WIDER)
if(status EQUAL 0)
  message(FATAL_ERROR "a 64-byte path compiled: no cap refused it")
endif()
foreach(cap IN LISTS caps)
  string(FIND "${said}" "${cap}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "a 64-byte path was not refused by the cap that says \"${cap}\"; "
                        "the compiler said:\n${said}")
  endif()
endforeach()
message(STATUS "a 64-byte path fails to compile at every width cap")
