# halvane_add_gtests(<target-prefix> <folder> LIBS <libs...>
#                    [INCLUDES <folders...>] [DEPENDS <targets...>]
#                    [DEFINITIONS <compile definitions...>])
# One test executable per *_test.cpp in <folder>, so a test file builds and
# fails on its own; <folder>/support/*.cpp is built once into a library they share. Tests see the
# staged resource folder and a scratch folder of their program's own. The OpenCL run time
# (pocl) keeps its compiled kernels in a scratch folder, never in the home folder: each test
# in one of its own (see halvane_add_gtests), the gallery and the benchmarks in
# HALVANE_KERNEL_CACHE.
set(HALVANE_TEST_SCRATCH_ROOT "${CMAKE_BINARY_DIR}/test-scratch")
set(HALVANE_KERNEL_CACHE "${HALVANE_TEST_SCRATCH_ROOT}/pocl-cache")
set(HALVANE_TEST_ENVIRONMENT "TZ=UTC;LC_ALL=C")
# Test code is compiled lightly optimised: the code under test comes from the
# libraries, built as configured, and the tests' own compile time halves.
set(HALVANE_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

function(halvane_add_gtests prefix folder)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEPENDS;DEFINITIONS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${folder}/*_test.cpp")
  file(GLOB support_sources CONFIGURE_DEPENDS "${folder}/support/*.cpp")
  set(common_target "${prefix}_tests_common")
  add_library(${common_target} INTERFACE)
  target_link_libraries(${common_target} INTERFACE ${ARG_LIBS} halvane_test_support GTest::gtest GTest::gmock)
  target_include_directories(${common_target} INTERFACE "${folder}" ${ARG_INCLUDES})
  target_compile_definitions(${common_target} INTERFACE
    HALVANE_RESOURCE_DIR="${HALVANE_STAGED_RESOURCES}"
    HALVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ${ARG_DEFINITIONS})
  if(support_sources)
    add_library(${prefix}_tests_support STATIC ${support_sources})
    target_link_libraries(${prefix}_tests_support PUBLIC ${common_target})
    target_compile_options(${prefix}_tests_support PRIVATE ${HALVANE_TEST_COMPILE_OPTIONS})
    target_compile_definitions(${prefix}_tests_support PRIVATE
      HALVANE_TEST_SCRATCH_DIR="${HALVANE_TEST_SCRATCH_ROOT}/${prefix}_support")
    target_link_libraries(${common_target} INTERFACE ${prefix}_tests_support)
  endif()
  foreach(source IN LISTS test_sources)
    get_filename_component(name "${source}" NAME_WE)
    set(target "${prefix}_${name}")
    add_executable(${target} "${source}")
    target_link_libraries(${target} PRIVATE ${common_target} GTest::gtest_main)
    target_compile_options(${target} PRIVATE ${HALVANE_TEST_COMPILE_OPTIONS})
    target_compile_definitions(${target} PRIVATE
      HALVANE_TEST_SCRATCH_DIR="${HALVANE_TEST_SCRATCH_ROOT}/${target}")
    add_dependencies(${target} stage_resources ${ARG_DEPENDS})
    gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60
      NO_PRETTY_VALUES)
    # The environment is set on the discovered tests by a script read after
    # them: a list handed through gtest_discover_tests' PROPERTIES would be
    # split into separate arguments. Each test gets a kernel cache of its own
    # (pocl makes the folder): pocl processes compiling into one cache at once
    # now and then fail a build with an empty log, abort in pocl or crash.
    set(environment_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
    file(WRITE "${environment_script}"
      "foreach(test IN LISTS ${target}_TESTS)\n"
      "  string(REPLACE / _ folder \"\${test}\")\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT\n"
      "    \"${HALVANE_TEST_ENVIRONMENT};POCL_CACHE_DIR=${HALVANE_TEST_SCRATCH_ROOT}/${target}/pocl-cache/\${folder}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_script}")
  endforeach()
endfunction()

# Where each library's run-time resource folder goes under the install
# prefix: configuration, shaders, textures, and the modules the library loads
# from that folder's vc14/x64 (VC14/x64 for the sky). Modules live beside the
# data, so the folders sit in the architecture-dependent library folder.
set(MAROVA_INSTALL_RESOURCEDIR "${CMAKE_INSTALL_LIBDIR}/halvane/ocean")
set(WELKARA_INSTALL_RESOURCEDIR "${CMAKE_INSTALL_LIBDIR}/halvane/sky")

# halvane_install_module(<target> OCEAN|SKY)
# Installs a run-time module (an ocean FFT plug-in or a sky renderer back-end)
# into the module folder of its library's installed resource folder, where
# the library loads it.
function(halvane_install_module target library)
  if(library STREQUAL "OCEAN")
    set(folder "${MAROVA_INSTALL_RESOURCEDIR}/vc14/x64")
  elseif(library STREQUAL "SKY")
    set(folder "${WELKARA_INSTALL_RESOURCEDIR}/VC14/x64")
  else()
    message(FATAL_ERROR "halvane_install_module(${target} ${library}): the library is OCEAN or SKY")
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION "${folder}")
endfunction()

# halvane_install_package(<Package> <export-set> RESOURCE_DIR <folder>
#                         [DEPENDENCIES "<find_dependency args>"...])
# Installs <Package>Config.cmake, its version file and its targets under
# lib/cmake/<Package>, namespaced <Package>::. The config file sets
# <Package>_RESOURCE_DIR to the installed resource folder (absolute). Each
# DEPENDENCIES entry becomes a find_dependency() call in the config file.
include(CMakePackageConfigHelpers)
function(halvane_install_package package export_set)
  cmake_parse_arguments(ARG "" "RESOURCE_DIR" "DEPENDENCIES" ${ARGN})
  if(NOT ARG_RESOURCE_DIR)
    message(FATAL_ERROR "halvane_install_package(${package}): RESOURCE_DIR is required")
  endif()
  set(HALVANE_RESOURCE_DIR "${ARG_RESOURCE_DIR}")
  set(HALVANE_PACKAGE_DEPENDENCIES "")
  foreach(dependency IN LISTS ARG_DEPENDENCIES)
    string(APPEND HALVANE_PACKAGE_DEPENDENCIES "find_dependency(${dependency})\n")
  endforeach()
  set(config_dir "${CMAKE_INSTALL_LIBDIR}/cmake/${package}")
  install(EXPORT ${export_set} NAMESPACE ${package}:: DESTINATION "${config_dir}")
  set(HALVANE_PACKAGE ${package})
  set(HALVANE_EXPORT_SET ${export_set})
  string(TOLOWER ${package} HALVANE_PACKAGE_TARGET)
  configure_package_config_file(
    "${CMAKE_SOURCE_DIR}/cmake/PackageConfig.cmake.in"
    "${CMAKE_CURRENT_BINARY_DIR}/${package}Config.cmake"
    INSTALL_DESTINATION "${config_dir}"
    PATH_VARS HALVANE_RESOURCE_DIR)
  write_basic_package_version_file(
    "${CMAKE_CURRENT_BINARY_DIR}/${package}ConfigVersion.cmake"
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES
    "${CMAKE_CURRENT_BINARY_DIR}/${package}Config.cmake"
    "${CMAKE_CURRENT_BINARY_DIR}/${package}ConfigVersion.cmake"
    DESTINATION "${config_dir}")
endfunction()
