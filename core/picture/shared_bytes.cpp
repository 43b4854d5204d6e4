/*
 * Builds the reference-counted blocks that hold picture bytes, from zeros, a copy, a vector or a
 * file. Each way in compares the size with kMaxBytes before it makes a block.
 */
#include "core/picture/shared_bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/text_helpers.h"

bool SharedBytes::Allocate(uint64_t count) {
  if (count > kMaxBytes) return false;
  block_ = std::make_shared<uint8_t[]>(count);
  count_ = static_cast<uint32_t>(count);
  return true;
}

std::string SharedBytes::PastBound(std::string_view what, uint64_t count) {
  // The shift turns bytes into whole MiB, rounding down.
  return std::string(what) + " of " + std::to_string(count) +
         " bytes passes the bound for a picture (" + std::to_string(kMaxBytes >> 20) + " MiB)";
}

SharedBytes SharedBytes::CopyOf(std::span<const uint8_t> bytes) {
  SharedBytes copy;
  if (copy.Allocate(bytes.size())) std::copy(bytes.begin(), bytes.end(), copy.Data());
  return copy;
}

SharedBytes SharedBytes::Adopt(std::vector<uint8_t>&& bytes) {
  SharedBytes adopted;
  if (bytes.size() > kMaxBytes) return adopted;
  auto owner = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  // The size is taken from the owner, since the vector passed in has been moved from.
  adopted.count_ = static_cast<uint32_t>(owner->size());
  // This shares the owner's reference count but points at its elements, so the vector lives until
  // the last holder lets go.
  adopted.block_ = std::shared_ptr<uint8_t[]>(owner, owner->data());
  return adopted;
}

bool SharedBytes::ReadFile(const zkw_string& path) {
  const std::filesystem::path file = ToFsPath(path);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // Reading into a separate block leaves this object and other holders of its old block untouched
  // if the read falls short, for example when the file shrank after its size was taken.
  SharedBytes read;
  read.Allocate(size);
  in.read(reinterpret_cast<char*>(read.Data()), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) return false;
  *this = std::move(read);
  return true;
}
