#pragma once

#include <chrono>

namespace ending {

// Ends every other thread of the process where it is, but those that hold the end signal (the
// ending's watching threads hold every signal). An ending that waits for something then no longer
// shares the processor with their work: while it waits for the children it killed, the drawing
// thread would draw on through a frame of seconds, and the children (nicer, as work beside the
// frames) would get little of a processor they share with it. And the process's memory is
// freed by the last thread that ends: ended first, a nicer thread cannot be the one that frees
// hundreds of megabytes with little of a busy processor. Safe in a signal handler, on any
// thread.
void EndOtherThreads() noexcept;

// Waits until every other thread of the process has ended or holds the end signal, `wait` at
// most; whether they had. Safe in a signal handler, on any thread.
bool AwaitOtherThreadsEnded(std::chrono::milliseconds wait) noexcept;

// Whether a thread of the process other than this one, not ended yet, runs nicer than this one:
// left to end with the process, it would get little of a busy processor, and free the memory if
// it ended last. A thread that holds the end signal a moment (glibc's posix_spawn and
// pthread_create hold every signal) is left too. Safe in a signal handler, on any thread.
bool NicerThreadsLeft() noexcept;

// The real-time signal that ends a thread.
int EndThreadSignal() noexcept;

}  // namespace ending
