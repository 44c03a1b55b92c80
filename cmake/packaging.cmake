# make package: a Debian package (cpack -G DEB) of everything the install rules
# install, and from the MinGW-w64 build a .zip (cpack -G ZIP) of the executables
# and the README. Included at the end of the top CMakeLists.txt, once every
# directory has added its install rules.
#
# A companion command that needs another Debian package at run time declares it
# where its install rules are, as a Debian dependency (alternatives with " | "):
#   veldrim_package_depends("parallel" "libfaketime")
#   veldrim_package_depends("gnuplot-nox | gnuplot")
# The package then depends on each of them, after what the program's own
# libraries need (found by dpkg-shlibdeps where it is installed).
function(veldrim_package_depends)
  set_property(GLOBAL APPEND PROPERTY VELDRIM_PACKAGE_DEPENDS ${ARGN})
endfunction()

# The manual pages and the changelog go into the Debian package compressed, as
# Debian keeps them; on Windows the .zip holds only the executables, the README
# and LICENSE.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_staging.cmake)

macro(veldrim_package)
  set(CPACK_PACKAGE_NAME veldrim)
  set(CPACK_PACKAGE_VENDOR "veldrim")
  set(CPACK_PACKAGE_CONTACT "${VELDRIM_CONTACT}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generate near-balanced 0/1 incidence matrices")
  set(CPACK_PACKAGE_DESCRIPTION
      "veldrim builds 0/1 matrices of v rows, b columns and u ones in which every\n"
      "row, every column and every pair of rows is as nearly balanced as the numbers\n"
      "allow, by a randomised descent over interchanges, and says when the result\n"
      "meets the bound.")
  string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_FILE_NAME "veldrim")
  if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "veldrim-${CPACK_PACKAGE_VERSION}-windows-x86_64")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION science)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELDRIM_HOMEPAGE}")
    find_program(VELDRIM_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(VELDRIM_DPKG_SHLIBDEPS)
      set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    else()
      set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
    endif()
    get_property(companion_depends GLOBAL PROPERTY VELDRIM_PACKAGE_DEPENDS)
    if(companion_depends)
      list(REMOVE_DUPLICATES companion_depends)
      string(JOIN ", " companion_depends ${companion_depends})
      if(CPACK_DEBIAN_PACKAGE_DEPENDS)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${companion_depends}")
      else()
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "${companion_depends}")
      endif()
    endif()
  endif()
  include(CPack)
endmacro()
