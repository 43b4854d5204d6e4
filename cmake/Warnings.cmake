# Warnings for every target. A result marked [[nodiscard]] is one the caller must test: ignoring
# it fails the build. So do the warnings each compiler offers for expressions whose result
# depends on the order of evaluation and for values read before they are written, since the two
# compilers evaluate a call's arguments in opposite orders and such faults pass the tests of one
# of them. Each flag is used only where the compiler knows it.
include(CheckCXXCompilerFlag)
add_compile_options(-Wall -Wextra -Werror=unused-result)
foreach(_flag sequence-point unsequenced uninitialized sometimes-uninitialized
              maybe-uninitialized dangling-gsl return-stack-address)
  string(MAKE_C_IDENTIFIER "SCENE_HAS_W_${_flag}" _known)
  check_cxx_compiler_flag("-W${_flag}" ${_known})
  if(${_known})
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Werror=${_flag}>)
  endif()
endforeach()

# Every other warning an error too, in every target, when SCENE_WARNINGS_AS_ERRORS is on: the
# test command (tools/test.sh, which CI runs) turns it on in its sanitizer build, so that a change
# that adds a warning fails there. The Release build, which tools/play.sh and tools/test.sh share,
# leaves it off, so that a newer compiler with warnings of its own still builds the player a user
# runs; there each object keeps what its compiler said (SCENE_KEEP_WARNINGS), and tools/test.sh
# fails on any warning kept. The plug-in's Windows builds get it through their configure
# arguments.
option(SCENE_WARNINGS_AS_ERRORS "Fail the build on every compiler warning" OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${SCENE_WARNINGS_AS_ERRORS})
option(SCENE_KEEP_WARNINGS "Keep what the compiler said of each object in <object>.said" OFF)
if(SCENE_KEEP_WARNINGS)
  set(CMAKE_C_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/keep_warnings.sh)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/keep_warnings.sh)
endif()
