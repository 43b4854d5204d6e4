#pragma once

#include <cstddef>

// Makes memory blocks of a few megabytes and more (pictures, texture levels, render targets,
// which the GL driver keeps in process memory, read-backs) come from the system and go back to
// it when freed. By default glibc raises its threshold for that after the first such free, and
// later blocks then stay resident in its heap. Fixing that threshold also fixes the one for
// giving back the free top of the heap at glibc's 128 KiB, and the GL driver frees about that
// much after each draw call: every call then shrank the heap and grew it again, page by page.
// The top is given back past 8 MiB instead, twice the threshold, as glibc's own rule would keep
// it. The player sets both first thing; programs that measure the player do the same.
void ReturnLargeBlocksToTheSystem();

// Gives back to the system the free pages inside the heap (malloc_trim): what a slide's objects
// held lies among blocks still in use, below the heap's top, which glibc keeps otherwise, and a
// show that went through a heavy slide would hold its memory to the end. It takes a few
// milliseconds, a walk through the free blocks.
void ReturnFreedMemoryToTheSystem();

// The bytes in the heap's free blocks, in every arena: what ReturnFreedMemoryToTheSystem walks.
// Blocks already given back count too, so only a rise says that something was freed. 0 where the
// heap is not glibc's (under AddressSanitizer).
size_t FreeHeapBytes();
