# scene_area(<target> <dir> [EXCLUDE <subdirs>...] [DEPENDS <targets>...]
#            [CLASS_LIST <function> <header>])
# A static library of every .cpp below <dir> except those below the excluded subfolders (given
# from the project root); an interface library while the area is still empty. CLASS_LIST names
# the library's class list and the header that declares it, which every test program that links
# the library registers before its first test (scene_tests).
function(scene_area target dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS;CLASS_LIST" ${ARGN})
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
  if(ARG_CLASS_LIST)
    list(GET ARG_CLASS_LIST 0 _function)
    list(GET ARG_CLASS_LIST 1 _header)
    set_target_properties(${target} PROPERTIES SCENE_CLASS_LIST ${_function}
                                               SCENE_CLASS_LIST_HEADER ${_header})
  endif()
endfunction()

# scene_linked_targets(<out> <targets>...)
# The targets given and every target they link, through any depth, each once.
function(scene_linked_targets out)
  set(_seen "")
  set(_left ${ARGN})
  while(_left)
    list(POP_FRONT _left _target)
    if(NOT TARGET ${_target} OR _target IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_target})
    get_target_property(_type ${_target} TYPE)
    get_target_property(_links ${_target} INTERFACE_LINK_LIBRARIES)
    if(_links)
      list(APPEND _left ${_links})
    endif()
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_target} LINK_LIBRARIES)
      if(_links)
        list(APPEND _left ${_links})
      endif()
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# scene_test_classes(<program> <libraries>...)
# The source that fills a test program's class registries once, before its first test, with the
# class list of every library it links and its own (tests/test_class_lists.h), so that what one
# test file registers cannot change what another meets, whatever order the tests run in.
function(scene_test_classes program)
  scene_linked_targets(_targets ${ARGN})
  set(_includes "")
  set(_lists "")
  foreach(_target ${_targets})
    get_target_property(_function ${_target} SCENE_CLASS_LIST)
    if(_function)
      get_target_property(_header ${_target} SCENE_CLASS_LIST_HEADER)
      string(APPEND _includes "#include \"${_header}\"\n")
      string(APPEND _lists "${_function}, ")
    endif()
  endforeach()
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/${program}_classes.cpp)
  set(_register "")
  if(_lists)
    string(APPEND _includes "#include \"test_class_lists.h\"\n")
    set(_register "\n  RegisterTestClasses({${_lists}});\n")
  endif()
  file(CONFIGURE OUTPUT ${_source} CONTENT
"// The class lists of the libraries ${program} links (scene_test_classes, cmake/Areas.cmake).
${_includes}
void RegisterTestProgramClasses() {${_register}}
")
  target_sources(${program} PRIVATE ${_source})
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
  add_executable(test_${_name} ${_sources} ${PROJECT_SOURCE_DIR}/tests/sanitizer_defaults.cpp
                               ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(test_${_name} PRIVATE ${ARGN} GTest::gtest)
  scene_test_classes(test_${_name} ${ARGN})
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
    # The program hears its timeout, so that a test that hangs is named before it passes.
    set_tests_properties(${_test} PROPERTIES TIMEOUT 1200 COST ${_cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${SCENE_TEST_SHARDS};GTEST_SHARD_INDEX=${_shard};SCENE_TEST_TIMEOUT=1200;${_left_out}")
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
