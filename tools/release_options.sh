# The configure options of the Release build in build/release, which tools/test.sh and
# tools/play.sh share: sourced by both, so that neither rebuilds what the other built.
release_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DUNREAL_WINDOWS=OFF
                 -DSCENE_WARNINGS_AS_ERRORS=OFF -DSCENE_KEEP_WARNINGS=ON)
