#pragma once

namespace ending {

// Stops every other thread of the process where it is, for good: an ending that waits for
// something no longer shares the processor with their work. While it waits for the children it
// killed to end, the drawing thread would draw on through a frame of seconds, and the children (19
// nicer, as work beside the frames) would get almost none of a processor they share with it. The
// threads stay in the park signal's handler, every signal held, until the process ends; a thread
// that holds the park signal (the ending's watching threads hold every signal) runs on. Safe in a
// signal handler, on any thread.
void ParkOtherThreads() noexcept;

// The real-time signal that parks a thread.
int ParkSignal() noexcept;

}  // namespace ending
