# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` lays out (GNUInstallDirs) and the Debian package
# (`cpack -G DEB`): the two programs in bin/, the driver library and its
# shipped nivral.ini in lib/<multiarch>/velmor/, and under share/ the desktop
# entry, the AppStream metainfo, the MIME type of *.vlm, the hicolor icons
# (drawn by the program's own icon code) and the manual pages (made from the
# programs' --help by help2man).

# The desktop's id of the program: the desktop entry's and the metainfo's name.
set(VELMOR_APP_ID "org.example.velmor" CACHE STRING "Reverse-DNS id of the desktop entry")
set(VELMOR_RELEASE_DATE "2026-12-24")
set(velmor_share ${CMAKE_BINARY_DIR}/share)
# The build runs its own programs (icons, --help); a sanitizer build must not
# fail on what the leak checker finds in the libraries at exit.
set(velmor_run_built ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

# The shipped nivral.ini sits beside the driver library in the build tree as
# it does when installed, so a --desktop start finds it in both.
configure_file(${PROJECT_SOURCE_DIR}/nivral/nivral.ini ${CMAKE_BINARY_DIR}/bin/nivral.ini COPYONLY)

# Both programs print the project's version (--version); velmor-tool's
# commands get it in src/tool.

install(TARGETS velmor-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The drawing commands' program, run by velmor-tool (found from its place).
if(TARGET velmor-tool-draw)
  install(TARGETS velmor-tool-draw RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmor)
endif()
install(TARGETS nivral LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmor)
install(FILES ${PROJECT_SOURCE_DIR}/nivral/nivral.ini DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmor)

if(TARGET velmor)
  target_compile_definitions(velmor PRIVATE VELMOR_APP_ID="${VELMOR_APP_ID}"
    VELMOR_VERSION="${PROJECT_VERSION}")
  configure_file(${PROJECT_SOURCE_DIR}/resources/velmor.desktop
    ${velmor_share}/applications/${VELMOR_APP_ID}.desktop COPYONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/velmor-mime.xml
    ${velmor_share}/mime/packages/velmor.xml COPYONLY)

  # The icons: the window's own icon drawing, written as PNG and SVG.
  find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
  add_executable(make_icons ${PROJECT_SOURCE_DIR}/resources/generate/make_icons.cpp
    ${PROJECT_SOURCE_DIR}/resources/icons.cpp)
  target_include_directories(make_icons PRIVATE ${PROJECT_SOURCE_DIR}/resources)
  target_link_libraries(make_icons PRIVATE Qt6::Gui Qt6::Svg)
  set_target_properties(make_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/generate)
  set(velmor_icons ${velmor_share}/icons/hicolor/scalable/apps/velmor.svg)
  foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND velmor_icons ${velmor_share}/icons/hicolor/${size}x${size}/apps/velmor.png)
  endforeach()
  add_custom_command(OUTPUT ${velmor_icons}
    COMMAND ${velmor_run_built} $<TARGET_FILE:make_icons> ${velmor_share}/icons/hicolor
    DEPENDS make_icons
    COMMENT "Drawing the hicolor icons" VERBATIM)
  add_custom_target(velmor_icons ALL DEPENDS ${velmor_icons})

  install(TARGETS velmor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${velmor_share}/applications ${velmor_share}/metainfo ${velmor_share}/mime
    ${velmor_share}/icons DESTINATION ${CMAKE_INSTALL_DATADIR})
  # Installed straight into a prefix (no DESTDIR, no package, whose triggers
  # do it), the desktop learns the new MIME type and entry at once.
  install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
      find_program(update_mime update-mime-database)
      find_program(update_desktop update-desktop-database)
      if(update_mime)
        execute_process(COMMAND ${update_mime} "${CMAKE_INSTALL_PREFIX}/share/mime")
      endif()
      if(update_desktop)
        execute_process(COMMAND ${update_desktop} -q "${CMAKE_INSTALL_PREFIX}/share/applications")
      endif()
    endif()
  ]])
endif()

# The texts about Velmor: the Debian description, the metainfo and the
# manual pages' descriptions, made from the README's introduction and from
# velmor-tool's sub-commands and their help, so they say what the program
# does now.
set(velmor_texts ${CMAKE_BINARY_DIR}/package)
set(velmor_text_files ${velmor_texts}/description.txt ${velmor_texts}/velmor.h2m
  ${velmor_texts}/velmor-tool.h2m)
set(velmor_text_args -DREADME=${PROJECT_SOURCE_DIR}/README.md -DTOOL=$<TARGET_FILE:velmor-tool>
  -DTEMPLATES=${PROJECT_SOURCE_DIR}/resources -DOUT=${velmor_texts})
set(velmor_text_sources ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/resources/generate/package_texts.cmake
  ${PROJECT_SOURCE_DIR}/resources/velmor.h2m ${PROJECT_SOURCE_DIR}/resources/velmor-tool.h2m)
if(TARGET velmor)
  set(velmor_metainfo ${velmor_share}/metainfo/${VELMOR_APP_ID}.metainfo.xml)
  list(APPEND velmor_text_files ${velmor_metainfo})
  list(APPEND velmor_text_args -DMETAINFO=${velmor_metainfo} -DVELMOR_APP_ID=${VELMOR_APP_ID}
    -DPROJECT_VERSION=${PROJECT_VERSION} -DPROJECT_HOMEPAGE_URL=${PROJECT_HOMEPAGE_URL}
    -DVELMOR_RELEASE_DATE=${VELMOR_RELEASE_DATE})
  list(APPEND velmor_text_sources ${PROJECT_SOURCE_DIR}/resources/velmor.metainfo.xml.in)
endif()
file(MAKE_DIRECTORY ${velmor_texts} ${velmor_share}/metainfo)
add_custom_command(OUTPUT ${velmor_text_files}
  COMMAND ${velmor_run_built} ${CMAKE_COMMAND} ${velmor_text_args}
    -P ${PROJECT_SOURCE_DIR}/resources/generate/package_texts.cmake
  DEPENDS velmor-tool ${velmor_text_sources}
  COMMENT "Making the package texts from the README and velmor-tool's help" VERBATIM)
add_custom_target(velmor_package_texts ALL DEPENDS ${velmor_text_files})

# The manual pages, from each program's --help (and every sub-command's).
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(make_man ${PROJECT_SOURCE_DIR}/resources/generate/make_man.sh)
  set(velmor_man ${CMAKE_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${velmor_man})
  add_custom_command(OUTPUT ${velmor_man}/velmor-tool.1.gz
    COMMAND ${velmor_run_built} sh ${make_man} $<TARGET_FILE:velmor-tool> ${velmor_man}/velmor-tool.1.gz
      "Velmor's measuring-data files, reports and runs from the command line"
      ${velmor_texts}/velmor-tool.h2m
    DEPENDS velmor-tool ${make_man} ${velmor_texts}/velmor-tool.h2m
    COMMENT "Making velmor-tool.1" VERBATIM)
  set(velmor_pages ${velmor_man}/velmor-tool.1.gz)
  if(TARGET velmor)
    add_custom_command(OUTPUT ${velmor_man}/velmor.1.gz
      COMMAND ${velmor_run_built} sh ${make_man} $<TARGET_FILE:velmor> ${velmor_man}/velmor.1.gz
        "flow-injection analysis with amperometric detection"
        ${velmor_texts}/velmor.h2m
      DEPENDS velmor ${make_man} ${velmor_texts}/velmor.h2m
      COMMENT "Making velmor.1" VERBATIM)
    list(APPEND velmor_pages ${velmor_man}/velmor.1.gz)
  endif()
  add_custom_target(velmor_man ALL DEPENDS ${velmor_pages})
  # The include files are the texts target's: made once, before the pages.
  add_dependencies(velmor_man velmor_package_texts)
  install(FILES ${velmor_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages")
endif()

include(cmake/VelmorPackage.cmake)
