# vistra_library(NAME SOURCES... LINKS libs...)
# Other code includes a library's public headers by their path under src/ ("render/view.h"). Its
# internal headers sit in its detail/ folder, which only the library's own sources see (they
# include them by bare name, "state.h"); a library's tests add that folder themselves.
function(vistra_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/detail)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/detail)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE vistra_warnings)
endfunction()

# vistra_test(NAME SOURCES... LINKS libs...): one GoogleTest program, its cases registered with ctest.
function(vistra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} vistra_testsupport GTest::gtest GTest::gmock vistra_warnings)
  target_compile_definitions(${name} PRIVATE
    VISTRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VISTRA_DATA_DIR="${VISTRA_DATA_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# vistra_add_sanitizer_defaults(DIR): gives every program defined in DIR and below the sanitizer
# defaults (the leaks of system libraries that are not ours), so that no program needs them from
# the environment.
function(vistra_add_sanitizer_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vistra_add_sanitizer_defaults(${subdir})
  endforeach()
endfunction()
