# The documents installed beside the commands, made at configure time from their
# sources, so that each fact in them has one home:
#   - the manual pages (doc/NAME.1): the project's version, from project(VERSION),
#     and the date of the release, from the newest entry of the changelog, both
#     written into the page's title line, whose date and source fields the pages
#     in doc/ leave to the build;
#   - the changelog (doc/changelog.in, in Debian's form): its newest entry carries
#     the project's version;
#   - the copyright file (Debian's machine-readable form), made from LICENSE: its
#     copyright line and its text.
# The results go to ${CMAKE_BINARY_DIR}/documents; a change of a source re-runs the
# configuration.

set(VELDRIM_DOCUMENTS ${CMAKE_BINARY_DIR}/documents)
set(VELDRIM_CONTACT "veldrim developers <veldrim@example.org>")
set(VELDRIM_HOMEPAGE "https://example.org/veldrim")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog.in ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)

configure_file(doc/changelog.in ${VELDRIM_DOCUMENTS}/changelog @ONLY)

# The date of the newest entry, " -- NAME <ADDRESS>  Day, DD Mon YYYY ...", as
# YYYY-MM-DD.
file(STRINGS ${VELDRIM_DOCUMENTS}/changelog trailers REGEX "^ -- ")
list(GET trailers 0 newest)
if(NOT newest MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "doc/changelog.in: the newest entry's date is not in Debian's form: ${newest}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
set(VELDRIM_RELEASE_DATE ${year}-${month}-${day})

# The copyright file: the years and holders from LICENSE's copyright line, and
# the licence's text, from its permission notice on, as a License paragraph
# (each line indented by one blank, an empty line as " .").
file(READ LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE has no copyright line")
endif()
set(holders ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" notice)
string(SUBSTRING "${licence}" ${notice} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${VELDRIM_DOCUMENTS}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n"
     "Upstream-Contact: ${VELDRIM_CONTACT}\n"
     "Source: ${VELDRIM_HOMEPAGE}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holders}\n"
     "License: Expat\n"
     " ${licence}\n")

# The manual page doc/NAME.1 with the version and the date in its title line,
# into ${VELDRIM_DOCUMENTS}/NAME.1.
function(veldrim_manual_page name)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/doc/${name}.1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} page)
  if(NOT page MATCHES "^\\.TH ([^ ]+) 1 \"\" \"${PROJECT_NAME}\" ")
    message(FATAL_ERROR "${source}: the title line leaves neither the date nor the version "
                        "to the build: .TH ${name} 1 \"\" \"${PROJECT_NAME}\" ...")
  endif()
  string(REGEX REPLACE "^\\.TH ([^ ]+) 1 \"\" \"${PROJECT_NAME}\" "
         ".TH \\1 1 \"${VELDRIM_RELEASE_DATE}\" \"${PROJECT_NAME} ${PROJECT_VERSION}\" "
         page "${page}")
  file(WRITE ${VELDRIM_DOCUMENTS}/${name}.1 "${page}")
endfunction()
