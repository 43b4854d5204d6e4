#include "player/resources/picture_bytes.h"

#include <algorithm>

std::span<const uint8_t> PictureBytes::Head(size_t count, std::vector<uint8_t>& buffer) const {
  if (!memory_.empty()) return memory_.first(std::min(count, memory_.size()));
  buffer.resize(size_t(std::min<uint64_t>(count, region_.Size())));
  if (region_.Read(0, buffer.data(), buffer.size()) != buffer.size()) buffer.clear();
  return buffer;
}
