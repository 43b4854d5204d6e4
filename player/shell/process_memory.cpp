/*
 * Controls when glibc's heap returns freed memory, and measures its free blocks.
 */
#include "player/shell/process_memory.h"

#include <malloc.h>

void ReturnFreedMemoryToTheSystem() {
  malloc_trim(0);
}

size_t FreeHeapBytes() {
  return mallinfo2().fordblks;
}

void ReturnLargeBlocksToTheSystem() {
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
}
