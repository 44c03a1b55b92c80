# Run by cpack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS):
# in a Debian package every manual page and the changelog are compressed with
# gzip -9n, as Debian keeps them; a .zip for Windows leaves the manual pages out,
# and with them every folder that they leave empty.
foreach(stage IN LISTS CPACK_TEMPORARY_INSTALL_DIRECTORY)
  if(CPACK_GENERATOR STREQUAL "ZIP")
    file(GLOB_RECURSE mandirs LIST_DIRECTORIES true "${stage}/*/man")
    foreach(dir IN LISTS mandirs)
      if(IS_DIRECTORY ${dir} AND dir MATCHES "/share/man$")
        file(REMOVE_RECURSE ${dir})
        get_filename_component(share ${dir} DIRECTORY)
        file(GLOB left "${share}/*")
        if(NOT left)
          file(REMOVE_RECURSE ${share})
        endif()
      endif()
    endforeach()
    continue()
  endif()
  # Under the staging folder itself, or under one folder per package (a Debian
  # build makes one package per install component).
  file(GLOB_RECURSE compressed "${stage}/*")
  list(FILTER compressed INCLUDE REGEX "/share/man/|/share/doc/[^/]+/changelog$")
  foreach(file IN LISTS compressed)
    if(NOT file MATCHES "\\.gz$")
      execute_process(COMMAND gzip -9n ${file} RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${file} failed")
      endif()
    endif()
  endforeach()
endforeach()
