# scene_area(<target> <dir> [EXCLUDE <subdirs>...] [DEPENDS <targets>...])
# A static library of every .cpp below <dir> except those below the excluded subfolders (given
# from the project root); an interface library while the area is still empty.
function(scene_area target dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
  foreach(_excluded ${ARG_EXCLUDE})
    list(FILTER _sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${_excluded}/")
  endforeach()
  if(_sources)
    add_library(${target} STATIC ${_sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# scene_tests(<dir> <libraries>...)
# One GoogleTest executable of every *_test.cpp below tests/<dir>, registered with CTest as
# SCENE_TEST_SHARDS shards (GoogleTest's own sharding): each shard is one process that runs its
# share of the program's tests in turn. Starting a process, and a GL device in it, costs more
# than most tests take (under the sanitizers a second and more), so a process for each test took
# most of the test run. A failing shard's output names the failing tests; one test runs alone
# with `<program> --gtest_filter=<Suite>.<Test>`. A program whose tests take far longer than the
# others' sets SCENE_TEST_SHARDS higher around its call, so that its shards do not end the run
# alone. The tests SCENE_RELEASE_ONLY_TESTS names (GoogleTest patterns) are left out of the
# sanitizer build's runs.
set(SCENE_TEST_SHARDS 4 CACHE STRING "Processes each test program's tests are shared out over")
function(scene_tests dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*_test.cpp")
  if(NOT _sources)
    return()
  endif()
  string(REPLACE "/" "_" _name "${dir}")
  add_executable(test_${_name} ${_sources} ${PROJECT_SOURCE_DIR}/tests/sanitizer_defaults.cpp)
  target_link_libraries(test_${_name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_include_directories(test_${_name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${_name} PRIVATE
    SCENE_TESTDATA_DIR="${SCENE_TESTDATA_DIR}"
    SCENE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # The programs with more test sources start first, so that the run does not end on one of them.
  list(LENGTH _sources _cost)
  math(EXPR _last "${SCENE_TEST_SHARDS} - 1")
  set(_left_out "")
  if(SCENE_SANITIZE AND SCENE_RELEASE_ONLY_TESTS)
    list(JOIN SCENE_RELEASE_ONLY_TESTS ":" _patterns)
    set(_left_out "GTEST_FILTER=-${_patterns}")
  endif()
  foreach(_shard RANGE ${_last})
    set(_test test_${_name}.shard${_shard})
    add_test(NAME ${_test} COMMAND test_${_name})
    set_tests_properties(${_test} PROPERTIES TIMEOUT 1200 COST ${_cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${SCENE_TEST_SHARDS};GTEST_SHARD_INDEX=${_shard};${_left_out}")
  endforeach()
endfunction()

# scene_benchmarks(<dir> <libraries>...)
# One Google Benchmark program per bench/<dir>/*_bench.cpp, linked with the given libraries.
function(scene_benchmarks dir)
  file(GLOB _sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/${dir}/*_bench.cpp")
  foreach(_src ${_sources})
    get_filename_component(_name ${_src} NAME_WE)
    add_executable(${_name} ${_src})
    target_link_libraries(${_name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
    # The tests' builders of data (pictures, projects) serve the benchmarks as well.
    target_include_directories(${_name} PRIVATE ${PROJECT_SOURCE_DIR}/bench
                                                ${PROJECT_SOURCE_DIR}/tests)
  endforeach()
endfunction()
