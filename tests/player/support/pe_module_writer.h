#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Writes resource-only PE32 files, such as a shared resource library with pictures of type
// "DDS" and effects of type RT_RCDATA (10), for the tests of the player's module lookups.
class PeModuleWriter {
 public:
  // A resource type or name: a string, or an integer id when the string is empty.
  struct Name {
    std::u16string text;
    uint16_t id = 0;
    friend bool operator<(const Name& a, const Name& b) {
      // Named entries come before id entries in a resource directory.
      if (a.text.empty() != b.text.empty()) return !a.text.empty();
      return a.text.empty() ? a.id < b.id : a.text < b.text;
    }
  };

  PeModuleWriter& Add(Name type, uint16_t id, std::vector<uint8_t> bytes) {
    resources_[type][id] = std::move(bytes);
    return *this;
  }
  PeModuleWriter& AddDds(uint16_t id, std::vector<uint8_t> bytes) {
    return Add(Name{u"DDS", 0}, id, std::move(bytes));
  }
  PeModuleWriter& AddRcData(uint16_t id, std::vector<uint8_t> bytes) {
    return Add(Name{u"", 10}, id, std::move(bytes));
  }
  // A resource of `size` bytes that start with `head`, the rest zeros: laid out after every
  // other, and left a hole of the file by WriteTo, so that it takes no disk. One at most.
  PeModuleWriter& AddLarge(Name type, uint16_t id, std::vector<uint8_t> head, uint64_t size) {
    large_ = {type, id, size};
    return Add(std::move(type), id, std::move(head));
  }

  // `count` empty resources listed before every other: of types named "0", "1" … (a directory
  // counts at most 65,535 entries of each kind), which come first in the directory.
  PeModuleWriter& AddLeading(size_t count) {
    for (size_t i = 0; i < count; ++i)
      Add(Name{FromAscii(std::to_string(i / 0xFFFF)), 0}, uint16_t(i % 0xFFFF), {});
    return *this;
  }

  // The bytes of the whole file; Build gives them up to the end of a large resource's head.
  uint64_t FileSize() const { return Layout().fileSize; }

  std::vector<uint8_t> Build() const {
    const Placed placed = Layout();
    std::vector<uint8_t> out(kSectionFile + placed.written, 0);
    WriteHeaders(out, placed.sectionSize, placed.rawSize);
    uint8_t* s = out.data() + kSectionFile;
    auto put16 = [&](size_t offset, uint16_t v) { std::memcpy(s + offset, &v, 2); };
    auto put32 = [&](size_t offset, uint32_t v) { std::memcpy(s + offset, &v, 4); };
    auto dir = [&](size_t offset, size_t named, size_t ids) {
      put16(offset + 12, uint16_t(named));
      put16(offset + 14, uint16_t(ids));
    };
    const size_t namedTypes = size_t(std::count_if(
        resources_.begin(), resources_.end(), [](const auto& t) { return !t.first.text.empty(); }));
    dir(0, namedTypes, resources_.size() - namedTypes);
    size_t entry = 16, t = 0, r = 0;
    for (const auto& [type, ids] : resources_) {
      const size_t nameDir = placed.nameDirs[t], string = placed.strings[t];
      ++t;
      put32(entry, type.text.empty() ? type.id : uint32_t(0x80000000u | string));
      put32(entry + 4, uint32_t(0x80000000u | nameDir));
      entry += 8;
      dir(nameDir, 0, ids.size());
      size_t idEntry = nameDir + 16;
      for (const auto& [id, bytes] : ids) {
        const size_t lang = placed.langDirs[r], dataEntry = placed.dataEntries[r],
                     data = placed.data[r];
        ++r;
        put32(idEntry, id);
        put32(idEntry + 4, uint32_t(0x80000000u | lang));
        idEntry += 8;
        dir(lang, 0, 1);
        put32(lang + 16, 1033);
        put32(lang + 20, uint32_t(dataEntry));
        put32(dataEntry, uint32_t(kSectionRva + data));
        put32(dataEntry + 4, uint32_t(IsLarge(type, id) ? large_->size : bytes.size()));
        if (!bytes.empty()) std::memcpy(s + data, bytes.data(), bytes.size());
      }
      if (!type.text.empty()) {
        put16(string, uint16_t(type.text.size()));
        for (size_t i = 0; i < type.text.size(); ++i)
          put16(string + 2 + 2 * i, uint16_t(type.text[i]));
      }
    }
    return out;
  }

  void WriteTo(const std::filesystem::path& path) const {
    const std::vector<uint8_t> bytes = Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::filesystem::resize_file(path, FileSize());
  }

 private:
  static constexpr size_t kSectionFile = 0x200;
  static constexpr uint32_t kSectionRva = 0x1000;

  // Where each part goes, in bytes from the section's start: per type and per resource, in the
  // order of the directory.
  struct Placed {
    std::vector<size_t> nameDirs, strings;
    std::vector<size_t> langDirs, dataEntries, data;
    uint64_t sectionSize = 0, rawSize = 0, fileSize = 0;
    size_t written = 0;  // the section's bytes that Build writes
  };

  static std::u16string FromAscii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
  }

  bool IsLarge(const Name& type, uint16_t id) const {
    return large_ && !(large_->type < type) && !(type < large_->type) && large_->id == id;
  }

  // Section layout: directories, data entries, type names, then the data, a large resource last.
  Placed Layout() const {
    Placed p;
    size_t at = 16 + 8 * resources_.size();
    for (const auto& [type, ids] : resources_) {
      p.nameDirs.push_back(at);
      at += 16 + 8 * ids.size();
    }
    for (const auto& [type, ids] : resources_)
      for (size_t i = 0; i < ids.size(); ++i) {
        p.langDirs.push_back(at);
        at += 24;
      }
    for (const auto& [type, ids] : resources_)
      for (size_t i = 0; i < ids.size(); ++i) {
        p.dataEntries.push_back(at);
        at += 16;
      }
    for (const auto& [type, ids] : resources_) {
      p.strings.push_back(at);
      if (!type.text.empty()) at += 2 + 2 * type.text.size();
    }
    size_t largeAt = 0, largeHead = 0;
    for (const auto& [type, ids] : resources_)
      for (const auto& [id, bytes] : ids) {
        p.data.push_back(0);
        if (IsLarge(type, id)) {
          largeAt = p.data.size() - 1;
          largeHead = bytes.size();
          continue;
        }
        at = (at + 7) & ~size_t{7};
        p.data.back() = at;
        at += bytes.size();
      }
    p.written = at;
    p.sectionSize = at;
    if (large_) {
      at = (at + 7) & ~size_t{7};
      p.data[largeAt] = at;
      p.written = at + largeHead;
      p.sectionSize = at + large_->size;
    }
    p.rawSize = (p.sectionSize + 0x1FF) & ~uint64_t{0x1FF};
    if (!large_) p.written = size_t(p.rawSize);
    p.fileSize = kSectionFile + p.rawSize;
    return p;
  }

  static void WriteHeaders(std::vector<uint8_t>& out, uint64_t sectionSize, uint64_t rawSize) {
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'M';
    out[1] = 'Z';
    put32(0x3C, 0x40);
    std::memcpy(&out[0x40], "PE\0\0", 4);
    put16(0x44, 0x14C);  // machine
    put16(0x46, 1);      // sections
    put16(0x54, 0xE0);   // optional header size
    put16(0x58, 0x10B);  // PE32
    put32(0x58 + 92, 16);
    put32(0x58 + 96 + 16, kSectionRva);  // resource directory
    put32(0x58 + 96 + 20, uint32_t(sectionSize));
    const size_t section = 0x58 + 0xE0;
    std::memcpy(&out[section], ".rsrc", 5);
    put32(section + 8, uint32_t(sectionSize));
    put32(section + 12, kSectionRva);
    put32(section + 16, uint32_t(rawSize));
    put32(section + 20, kSectionFile);
  }

  struct Large {
    Name type;
    uint16_t id = 0;
    uint64_t size = 0;
  };
  std::map<Name, std::map<uint16_t, std::vector<uint8_t>>> resources_;
  std::optional<Large> large_;
};
