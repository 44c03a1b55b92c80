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

set(VELDRIM_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# What the install rules install without naming a component is the programs'
# (the library names its own two, libveldrim/CMakeLists.txt).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)

# The manual pages and the changelog go into the Debian package compressed, as
# Debian keeps them; on Windows the .zip holds the executables, the README and
# LICENSE.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_staging.cmake)

# Three Debian packages, as Debian splits a program with a library: veldrim (the
# programs, their pages and the README: the install component "programs"),
# libveldrim1 (the shared library, named after its soname, with its shlibs and
# the ldconfig trigger) and libveldrim-dev (the header, the static library, the
# link name, pkg-config's and CMake's files), which depends on libveldrim1 of
# the same version. The .zip for Windows holds all three components.
macro(veldrim_library_packages)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL programs library development)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME veldrim)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libveldrim${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libveldrim-dev)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
      "veldrim's search as a C library\n"
      "libveldrim runs veldrim's search from any language that calls C: the bound,\n"
      "one seeded search with a progress callback, many seeds on the threads of one\n"
      "process, and the field book of a design.")
  string(JOIN "" CPACK_COMPONENT_LIBRARY_DESCRIPTION ${CPACK_COMPONENT_LIBRARY_DESCRIPTION})
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
      "veldrim's search as a C library: development files\n"
      "The header veldrim.h, the static library, and the pkg-config and CMake files\n"
      "to build against libveldrim.")
  string(JOIN "" CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
         ${CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION})
  set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  # A shlibs file for every package that holds a shared library: libveldrim1.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  # The ldconfig trigger, as Debian's tools give a shared library; the postinst
  # and postrm of our own stand in place of those CPack would write, which call
  # ldconfig themselves.
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${VELDRIM_PACKAGING_DIR}/debian/triggers
      ${VELDRIM_PACKAGING_DIR}/debian/postinst ${VELDRIM_PACKAGING_DIR}/debian/postrm)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
      "libveldrim${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
endmacro()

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
    veldrim_library_packages()
    get_property(companion_depends GLOBAL PROPERTY VELDRIM_PACKAGE_DEPENDS)
    if(companion_depends)
      list(REMOVE_DUPLICATES companion_depends)
      string(JOIN ", " companion_depends ${companion_depends})
      # The programs' package alone.
      if(CPACK_DEBIAN_PACKAGE_DEPENDS)
        set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS
            "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${companion_depends}")
      else()
        set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "${companion_depends}")
      endif()
    endif()
  endif()
  include(CPack)
endmacro()
