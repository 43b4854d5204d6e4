#pragma once

namespace ending {

// Leaves the process's memory to a process of its own that shares it (a clone of this thread,
// at its priority) and holds it until every thread of this one has ended, so that it is the last
// user and frees the memory itself: an ending that exits while a nicer thread is left (one
// that did not end within kOtherThreadsEndWait) would leave that thread to free hundreds of
// megabytes with the little of the processor it gets beside busy programs. The holder keeps no
// file of the process open and ends kMemoryHolderWait at most after it was made. Once per
// process; whether a holder was made. Safe in a signal handler, on any thread.
bool LeaveTheMemoryToAHolder() noexcept;

}  // namespace ending
