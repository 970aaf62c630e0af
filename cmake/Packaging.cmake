# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it. The
# programs find their data as ../share/tesmar from their own place, so nothing below depends on
# the prefix.
include(GNUInstallDirs)
set(TESMAR_SHARE ${CMAKE_INSTALL_DATADIR}/tesmar)
set(TESMAR_DOC ${CMAKE_INSTALL_DATADIR}/doc/tesmar)  # the package's name, not the project's

install(TARGETS tesmar-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/maps data/help DESTINATION ${TESMAR_SHARE})
install(FILES "data/Tesmar License Agreement.txt" DESTINATION ${TESMAR_SHARE})
install(DIRECTORY samples/ DESTINATION ${TESMAR_SHARE}/samples)
install(FILES data/completion/tesmar-batch
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES data/debian/copyright DESTINATION ${TESMAR_DOC})

# The changelog goes compressed, as Debian's policy asks (gzip -n: no name or time inside).
set(TESMAR_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${TESMAR_CHANGELOG}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${TESMAR_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog VERBATIM)
add_custom_target(tesmar_changelog ALL DEPENDS ${TESMAR_CHANGELOG})
install(FILES ${TESMAR_CHANGELOG} DESTINATION ${TESMAR_DOC})

# Manual pages from the programs' own --help (and each command's, for tesmar-batch).
find_program(TESMAR_HELP2MAN help2man)
function(tesmar_man_page target description)
  if(NOT TESMAR_HELP2MAN)
    message(STATUS "help2man not found: no manual page for ${target}")
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/make-man-page.sh ${TESMAR_HELP2MAN}
            $<TARGET_FILE:${target}> "${description}" ${page}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/make-man-page.sh VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
tesmar_man_page(tesmar-batch "nonlinear time series analysis from the command line")

if(TESMAR_BUILD_GUI)
  install(TARGETS tesmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  tesmar_man_page(tesmar "recurrence plots and nonlinear analysis of a time series")
  install(FILES data/tesmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(data/io.github.tesmar.Tesmar.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/io.github.tesmar.Tesmar.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/io.github.tesmar.Tesmar.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  set(TESMAR_ICONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES data/icons/tesmar.svg DESTINATION ${TESMAR_ICONS}/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES data/icons/png/tesmar-${size}.png DESTINATION ${TESMAR_ICONS}/${size}x${size}/apps
            RENAME tesmar.png)
  endforeach()
endif()

# cpack -G DEB (or the `package` target): the package tesmar for /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesmar)
set(CPACK_PACKAGE_VENDOR "${TESMAR_AUTHOR}")
set(CPACK_PACKAGE_CONTACT "${TESMAR_AUTHOR} <${TESMAR_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "recurrence plots and nonlinear time series analysis")
set(CPACK_PACKAGE_DESCRIPTION
    "Tesmar analyses one scalar time series: it draws its recurrence plot
and computes recurrence quantification, spatio-temporal entropy, average
mutual information, false nearest neighbours, the correlation dimension,
nonparametric prediction and nonlinear noise reduction, with charts of
every result.
.
The package holds the desktop program tesmar, the batch command line
tesmar-batch (every analysis without windows, optionally under MPI) and
the Python module tesmar.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESMAR_HOME_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is built for one minor version of the system's Python 3.
if(TESMAR_PYTHON)
  set(py ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  math(EXPR next "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${py}), python3 (<< ${Python3_VERSION_MAJOR}.${next}), python3-numpy")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
