// Reads arbitrary bytes as a PE module loaded as data, held in memory and read where it lies in
// a file, and touches every resource it reports: both readings must find the same resources,
// with the same bytes, and where a resource lies in the file must hold those bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/archive/file_region.h"
#include "platform/res/resource_module.h"

namespace {

// The input as a file: one file in memory, written anew for each input.
std::shared_ptr<const ReadOnlyFile> AsFile(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("pe_resource_fuzz", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) abort();
  if (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)) abort();
  return ReadOnlyFile::Open("/proc/self/fd/" + std::to_string(fd));
}

bool Same(std::optional<std::span<const uint8_t>> a, std::optional<std::span<const uint8_t>> b) {
  return a.has_value() == b.has_value() && (!a || std::ranges::equal(*a, *b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto module = res::Module::FromPeImage(std::vector<uint8_t>(data, data + size));
  auto file = AsFile(data, size);
  if (!file) abort();
  auto fromFile = res::Module::FromPeFile(file);
  if (bool(module) != bool(fromFile)) abort();
  if (!module) return 0;
  if (module->Entries().size() != fromFile->Entries().size() || module->Cut() != fromFile->Cut())
    abort();
  unsigned sum = 0;
  for (size_t i = 0; i < module->Entries().size(); ++i) {
    const res::Module::Entry& e = module->Entries()[i];
    const res::Module::Entry& f = fromFile->Entries()[i];
    if (!(e.type == f.type) || !(e.name == f.name) || e.language != f.language || e.size != f.size)
      abort();
    const auto bytes = module->BytesOf(i);
    if (!bytes || !Same(bytes, fromFile->BytesOf(i))) abort();
    if (!bytes->empty()) sum += bytes->front() + bytes->back();
  }
  for (uint16_t id = 0; id < 48; ++id) {
    const std::u16string text = module->LoadString(id);
    if (text != fromFile->LoadString(id)) abort();
    sum += unsigned(text.size());
  }
  const auto found = module->Find(u"DDS", 54);
  if (!Same(found, fromFile->Find(u"DDS", 54))) abort();
  if (found) sum += unsigned(found->size());
  // Located, it lies where the file holds the same bytes, which a reader of the region gets.
  const auto place = fromFile->Locate(u"DDS", 54);
  if (place.has_value() != found.has_value()) abort();
  if (place) {
    std::vector<uint8_t> read(size_t(place->Size()));
    if (place->region.Read(0, read.data(), read.size()) != read.size() ||
        !Same(std::span<const uint8_t>(read), found))
      abort();
  }
  return sum == 0xFFFFFFFFu;
}
