#pragma once

#include <sys/types.h>

// The reader program's serve mode (scene_x_reader --serve), for a caller that has many meshes
// read one after another, such as the .x fuzz target: one program start for all of them, yet
// each mesh still read in a process of its own.
namespace gfx::xfile {

// Has the kernel kill this process as soon as the process `parent` ends, however it ends; false
// when `parent` has ended already (this process was started by it and is now another's child),
// and this process ends at once. A reader that outlived the player would go on reading and
// holding up to its cap of memory for nobody.
bool EndWithParent(pid_t parent);

// The parent process named by kReaderParentVariable's value; -1 when it names none.
pid_t ParentFrom(const char* given);

// Answers the requests (x_reply.h) that come through `requests` on `replies`, one at a time,
// until `requests` closes. Each request's data is read in a child forked for it alone, which
// answers as the one-shot reader does; a child that crashes, runs past the request's processor
// time (its own bound, BoundProcessorTime), stands still or sends more than its reply limit is
// killed and answered with the failure the loader gives such a reader. 0 when the requests end
// between two of them, 1 when the descriptors fail.
int Serve(int requests, int replies);

}  // namespace gfx::xfile
