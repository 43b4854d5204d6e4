# What the platform layer links: SDL2 (window, events, audio device) and SDL2_mixer (music and
# sounds), and the player's own resources compiled in from assets/resources.manifest.
find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
target_link_libraries(scene_platform PUBLIC SDL2::SDL2 SDL2_mixer::SDL2_mixer)
# The sounds of the scene's objects are decoded whole by the player's own decoders
# (platform/audio/pcm_decoder.h), which count what comes out: libmpg123 and libvorbisfile, the
# libraries SDL2_mixer itself decodes MP3 and Ogg Vorbis with. mpg123_quiet.cpp stands in front of
# libmpg123's mpg123_new for the whole process, the mixer included, and needs it linked directly.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
target_link_libraries(scene_platform PUBLIC PkgConfig::MPG123 PkgConfig::VORBISFILE)
# Xlib, for what SDL leaves to Xlib's default: a broken display connection, and a connection of
# the player's own that watches for the server's end (platform/ending/lost_display.cpp), and for
# the thread that looks at the window's events while a frame is long
# (platform/ending/busy_window.cpp): the two sources of the player's endings that use Xlib. Its
# header's macros (None, Bool, Status, KeyPress) keep them out of unity batches.
find_package(X11 REQUIRED)
target_link_libraries(scene_platform PUBLIC X11::X11)
set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/ending/lost_display.cpp
                            ${PROJECT_SOURCE_DIR}/platform/ending/busy_window.cpp PROPERTIES
                            SKIP_UNITY_BUILD_INCLUSION ON)

# Pictures: JPEG through libjpeg-turbo and PNG through libpng, both security-maintained; the
# other formats through stb_image (platform/gfx/image/picture_decoder.cpp).
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(scene_platform PUBLIC JPEG::JPEG PNG::PNG)

# The own resources are a library of their own. Among them is the demo project, which a program
# built from these very libraries writes at build time (CMakeLists.txt): that program sets the
# target property SCENE_NO_OWN_RESOURCES and brings an empty table instead, so that it does not
# depend on its own output. Only programs link the resources; libraries need not wait for them.
include(${PROJECT_SOURCE_DIR}/cmake/ResourceCompiler.cmake)
set(SCENE_DEMO_PROJECT ${PROJECT_BINARY_DIR}/assets/demo_project.bin)
# The picture packs of the demo's animated glyphs, drawn by text_art (one per letter of
# kDemoGlyphLine in tools/project_writer/demo_text.h).
set(SCENE_DEMO_TEXT_ART_DIR ${PROJECT_BINARY_DIR}/assets/text_art)
set(SCENE_DEMO_GLYPH_PACKS "")
set(_glyph_resources "")
foreach(_i RANGE 3)
  list(APPEND SCENE_DEMO_GLYPH_PACKS ${SCENE_DEMO_TEXT_ART_DIR}/demo_glyph_${_i}.pack)
  list(APPEND _glyph_resources demo_glyph_${_i} ${SCENE_DEMO_TEXT_ART_DIR}/demo_glyph_${_i}.pack)
endforeach()
add_library(scene_own_resources STATIC)
target_include_directories(scene_own_resources PRIVATE ${PROJECT_SOURCE_DIR})
scene_compile_resources(scene_own_resources ${PROJECT_SOURCE_DIR}/assets/resources.manifest
                        res::OwnResourceTable GENERATED demo_project ${SCENE_DEMO_PROJECT}
                        ${_glyph_resources})
set(_links_own_resources "$<AND:$<NOT:$<BOOL:$<TARGET_PROPERTY:SCENE_NO_OWN_RESOURCES>>>,\
$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>>>")
target_link_libraries(scene_platform PUBLIC "$<${_links_own_resources}:scene_own_resources>")

# .x meshes are read with assimp in a program of their own, which the loader (platform/gfx/mesh)
# starts for each mesh, so that damaged data can crash or hang only that program. It is built
# with the platform layer, next to the player; the loader looks for it next to the running
# program, then at its build path (for tests and fuzz targets). It caps its own address space,
# which no reservation of AddressSanitizer fits in, so it is built without sanitizers in every
# build, with the math it uses built into it: what they would report went nowhere (a crash is a
# failed reading either way), and AddressSanitizer's allocator spread even a small process over
# so many page tables that forking a child for each input of the .x fuzz target took most of an
# input's time. zlib inflates compressed .x data for the check before assimp, and in the loader,
# which counts what the data inflates to before it starts the reader.
find_package(assimp REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(scene_platform PRIVATE ZLIB::ZLIB)
# The check of .x data, which the .x fuzz target runs in its own process too.
set(SCENE_X_CHECK_SOURCES ${PROJECT_SOURCE_DIR}/platform/gfx/mesh/x_reader/x_counts.cpp
    ${PROJECT_SOURCE_DIR}/platform/gfx/mesh/x_reader/x_tokens.cpp)
file(GLOB SCENE_X_READER_SOURCES CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/platform/gfx/mesh/x_reader/*.cpp"
     "${PROJECT_SOURCE_DIR}/platform/math/*.cpp")
list(APPEND SCENE_X_READER_SOURCES ${PROJECT_SOURCE_DIR}/platform/gfx/mesh/x_reply.cpp
     ${PROJECT_SOURCE_DIR}/platform/gfx/mesh/child_reply.cpp
     ${PROJECT_SOURCE_DIR}/platform/sys/small_pages.cpp
     ${PROJECT_SOURCE_DIR}/platform/gfx/mesh/x_inflate.cpp
     ${PROJECT_SOURCE_DIR}/platform/ending/own_children.cpp
     ${PROJECT_SOURCE_DIR}/platform/ending/ended_threads.cpp
     ${PROJECT_SOURCE_DIR}/platform/ending/ending_waits.cpp)
add_executable(scene_x_reader ${SCENE_X_READER_SOURCES})
target_include_directories(scene_x_reader PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(scene_x_reader PRIVATE -fno-sanitize=all)
target_link_options(scene_x_reader PRIVATE -fno-sanitize=all)
target_link_libraries(scene_x_reader PRIVATE assimp::assimp ZLIB::ZLIB)
set_target_properties(scene_x_reader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_dependencies(scene_platform scene_x_reader)
target_compile_definitions(scene_platform
                           PRIVATE SCENE_X_READER_BUILD_PATH="$<TARGET_FILE:scene_x_reader>")
