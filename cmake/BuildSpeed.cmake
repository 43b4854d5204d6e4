# How the build keeps its time down on a small machine.
#
# Unity builds: each target compiles its sources in batches, one translation unit a batch, so
# that the standard and project headers that every source includes are parsed, and their inline
# functions compiled, once a batch instead of once a source. Names of internal linkage (anonymous
# namespaces, static functions) must therefore differ between the sources of a target.
# tools/fuzz_campaign.sh builds without it, which keeps every source compiling on its own.
# SCENE_UNITY_BATCH=0 puts all of a target's sources in one batch, which shows every clash of
# such names at once.
option(SCENE_UNITY_BUILD "Compile each target's sources in batches" ON)
set(SCENE_UNITY_BATCH 16 CACHE STRING "Sources a unity batch holds at most (0: all)")
if(SCENE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${SCENE_UNITY_BATCH})
endif()

# mold links the thirty-odd programs (tests, fuzz targets, benchmarks, tools) several times faster
# than the default linker, most of all the sanitizer build's programs with their debug
# information. tools/setup.sh installs it; without it the default linker is used.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold SCENE_HAS_MOLD)
if(SCENE_HAS_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
