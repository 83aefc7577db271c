# `cmake --install`: the game where Linux games go. The program finds its data as
# <bindir>/<path to datadir>/brastion, so the two are kept in GNUInstallDirs' relation.
set(BRASTION_APP_ID io.github.brastion.Brastion)
set(BRASTION_RELEASE_DATE 2027-01-03)

install(TARGETS brastion RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brastion)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BRASTION_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${BRASTION_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${BRASTION_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${BRASTION_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${BRASTION_APP_ID}.png)
endforeach()

set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/docs/brastion.6 ${CMAKE_BINARY_DIR}/packaging/brastion.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/brastion.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `./run package`: a Debian package of the same install, its library dependencies read from
# the program by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brastion)
set(CPACK_PACKAGE_VENDOR "The Brastion developers")
set(CPACK_PACKAGE_CONTACT "The Brastion developers <brastion@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person military shooter")
set(CPACK_PACKAGE_DESCRIPTION
    "A lone commando fights through a campaign of twenty mission levels in four chapters, or \
holds out against endless numbered waves in survival.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws its text with a system font when fontconfig finds one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
