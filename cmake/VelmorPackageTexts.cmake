# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it packs: the Debian long description is the text the
# build makes from the README and velmor-tool's help (VelmorInstall.cmake),
# brought up to date first, so a package never carries an older one. (Given
# as CPACK_PACKAGE_DESCRIPTION_FILE instead, CPack would escape it as XML.)
execute_process(COMMAND "${CPACK_VELMOR_CMAKE_COMMAND}" --build "${CPACK_VELMOR_BUILD_DIR}"
  --target velmor_package_texts RESULT_VARIABLE velmor_rc OUTPUT_QUIET)
if(NOT velmor_rc EQUAL 0)
  message(FATAL_ERROR "Cannot make the package texts in ${CPACK_VELMOR_BUILD_DIR}")
endif()
file(READ "${CPACK_VELMOR_BUILD_DIR}/package/description.txt" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
