# The Debian package qotally_VERSION_ARCH.deb, made by CPack from exactly what the install rules
# install (package.sh configures the prefix /usr and runs it). Its dependencies are worked out
# from the programs and the PDF module by dpkg-shlibdeps; only what is loaded at run time without
# being linked is named here. The MIME, desktop and icon caches are updated by the file triggers
# of shared-mime-info, desktop-file-utils and the icon theme, so the package needs no scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qotally)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "markbook for teachers")
set(CPACK_PACKAGE_DESCRIPTION
    "QO-Tally keeps a course's marks in one file: classes and teachers, students,\n"
    "assessment tasks and results, learning outcomes, notes and report comments.\n"
    "It works out averages, weighted totals, scaled and standardised scores, ranks\n"
    "and grades, keeps statistics, estimates missing results, imports class lists\n"
    "from school administration systems and prints reports. qotally-cli runs the\n"
    "same jobs from a terminal.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load by name at run time, which dpkg-shlibdeps cannot see: libzip for the
# dictionary archive and spreadsheet files, libxml2 for the spreadsheets' XML (both found in
# src/foundation), and the plug-in through which Qt draws the SVG icons. Each is named by the
# package that holds the file here. The reports name fonts whose metric twins are the Liberation
# fonts.
function(qo_package_of pattern out)
  execute_process(COMMAND dpkg-query -S "${pattern}" OUTPUT_VARIABLE owner
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT owner MATCHES "^([^:,]+)")
    message(FATAL_ERROR "No installed Debian package holds ${pattern}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
file(REAL_PATH "${qo_zip_file}" libzip_file)
qo_package_of("${libzip_file}" libzip_package)
file(REAL_PATH "${qo_xml2_file}" libxml2_file)
qo_package_of("${libxml2_file}" libxml2_package)
qo_package_of("*/qt6/plugins/iconengines/libqsvgicon.so" svg_package)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${libzip_package}, ${libxml2_package}, ${svg_package}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
include(CPack)
