#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The bytes of a text, for readers that take bytes; they view the text, which must outlive them.
inline std::span<const uint8_t> TextBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
