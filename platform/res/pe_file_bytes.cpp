/*
 * Serves byte ranges of a file by cutting them at page edges and copying each part from a small
 * set of kept pages, refilled on a miss.
 */
#include "platform/res/pe_file_bytes.h"

#include <algorithm>
#include <cstring>

namespace res {

bool FilePeBytes::Read(uint64_t offset, void* out, size_t count) const {
  if (offset > Size() || count > Size() - offset) return false;
  auto* to = static_cast<uint8_t*>(out);
  while (count > 0) {
    const Page& page = PageAt(offset / kPageBytes);
    const size_t at = size_t(offset % kPageBytes);
    // Four bytes at offset 4094 take two from page 0, then two from the start of page 1.
    const size_t n = std::min(count, kPageBytes - at);
    // Fewer bytes than asked: the file cannot be read there, or it became shorter.
    if (at + n > page.filled) return false;
    std::memcpy(to, page.bytes.data() + at, n);
    to += n;
    offset += n;
    count -= n;
  }
  return true;
}

const FilePeBytes::Page& FilePeBytes::PageAt(uint64_t index) const {
  // A page not yet filled has `used` at 0, below any stamp given here, so empty pages are taken
  // before a filled one is replaced.
  ++asked_;
  Page* oldest = &pages_.front();
  for (Page& page : pages_) {
    if (page.index == index) {
      page.used = asked_;
      return page;
    }
    if (page.used < oldest->used) oldest = &page;
  }
  oldest->index = index;
  oldest->used = asked_;
  oldest->filled = file_.ReadAt(index * kPageBytes, oldest->bytes.data(), kPageBytes);
  return *oldest;
}

}  // namespace res
