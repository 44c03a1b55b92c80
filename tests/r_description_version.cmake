# The R package's DESCRIPTION carries the project's version, which R reads from
# that file alone: it must be the one of project(VERSION) in CMakeLists.txt.
# cmake -DDESCRIPTION=r/DESCRIPTION -DVERSION=x.y.z -P r_description_version.cmake
file(STRINGS "${DESCRIPTION}" lines REGEX "^Version:")
if(NOT lines STREQUAL "Version: ${VERSION}")
  message(FATAL_ERROR "${DESCRIPTION} says '${lines}', not 'Version: ${VERSION}'")
endif()
