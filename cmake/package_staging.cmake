# Run by cpack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS):
# in a Debian package every manual page is compressed with gzip -9n, as Debian
# keeps them; a .zip for Windows leaves the manual pages out.
foreach(stage IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  file(GLOB_RECURSE mandirs LIST_DIRECTORIES true "${stage}/*/man")
  if(CPACK_GENERATOR STREQUAL "ZIP")
    foreach(dir IN LISTS mandirs)
      if(IS_DIRECTORY ${dir} AND dir MATCHES "/share/man$")
        file(REMOVE_RECURSE ${dir})
      endif()
    endforeach()
    continue()
  endif()
  # Under the staging folder itself, or under one folder per package (a Debian
  # build makes one package per install component).
  file(GLOB_RECURSE staged "${stage}/*")
  list(FILTER staged INCLUDE REGEX "/share/man/")
  foreach(page IN LISTS staged)
    if(NOT page MATCHES "\\.gz$")
      execute_process(COMMAND gzip -9n ${page} RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${page} failed")
      endif()
    endif()
  endforeach()
endforeach()
