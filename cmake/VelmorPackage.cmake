# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build directory makes
# velmor_<version>-<release>_<arch>.deb from the install rules, stripped,
# with its library dependencies found by dpkg-shlibdeps, the copyright file
# and the Debian changelog.
set(velmor_doc ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${velmor_doc})
add_custom_command(OUTPUT ${velmor_doc}/changelog.Debian.gz
  COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/resources/debian/changelog ${velmor_doc}/changelog.Debian.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog VERBATIM)
add_custom_target(velmor_changelog ALL DEPENDS ${velmor_doc}/changelog.Debian.gz)
# Debian wants them in /usr/share/doc/<package>, whatever DOCDIR an older cache holds.
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${velmor_doc}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velmor)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/debian/changelog velmor_changelog_head LIMIT_COUNT 1)
if(NOT velmor_changelog_head MATCHES "\\(${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}\\)")
  message(WARNING "resources/debian/changelog has no entry for ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VENDOR "The Velmor developers")
set(CPACK_PACKAGE_CONTACT "Velmor developers <velmor@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's platform
# plugins (the window needs one) and, recommended, Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is the project's description; the long description is made
# at build time from the README's introduction and velmor-tool's sub-commands
# (VelmorInstall.cmake) and read when cpack runs (VelmorPackageTexts.cmake).
set(CPACK_VELMOR_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_VELMOR_CMAKE_COMMAND ${CMAKE_COMMAND})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/VelmorPackageTexts.cmake)
include(CPack)
