# SPDX-License-Identifier: GPL-3.0-or-later
# velmor_model_library(<folder> [deps...]): the model code of src/<folder>
# (its ui/ subfolder excluded) as the static library velmor_<folder>.
# Qt is not on the include path, so a Qt include in model code fails to build.
function(velmor_model_library folder)
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  set(target velmor_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    foreach(dep ${ARGN})
      target_link_libraries(${target} PUBLIC velmor_${dep})
    endforeach()
    target_link_libraries(${target} PUBLIC nlohmann_json::nlohmann_json)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    foreach(dep ${ARGN})
      target_link_libraries(${target} INTERFACE velmor_${dep})
    endforeach()
  endif()
endfunction()

# velmor_add_test(<name> <sources...> LIBS <libs...> [GUI]): one GoogleTest
# program registered with CTest, with a timeout so a stuck test fails fast,
# labelled with its folder (tests/session gives "session") and built by the
# folder's target (tests_session), so a preset can build and run whole
# folders.
function(velmor_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(("velmor_ui" IN_LIST T_LIBS OR "velmor_app" IN_LIST T_LIBS) AND NOT TARGET velmor_ui)
    return()  # a build without the GUI skips its tests
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELMOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VELMOR_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    VELMOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT TARGET tests_${folder})
    add_custom_target(tests_${folder})
  endif()
  add_dependencies(tests_${folder} ${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 60
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               LABELS ${folder})
endfunction()
