#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/gfx/triangle_summary.h"

namespace gfx {

// The summaries of the draws a device makes again and again from buffers that do not change (a
// model's, drawn every frame, or once for each of its copies). A draw's triangles are summed the
// first time they are drawn from buffers written before the frame began or uploaded ahead of their
// draws, else the second time the same triangles of the same buffer contents are drawn, so that a
// buffer written for every draw (a batch of quads) is never summed; the least recently drawn go
// once the summaries pass their bound in bytes.
class TriangleSummaries {
 public:
  // What names a draw's triangles: the stamps of its buffers' contents (0 for no index buffer),
  // where and how its vertices are read, and which of them it draws.
  struct Key {
    uint64_t vertices = 0, indices = 0;
    uint32_t offset = 0, stride = 0, first = 0, triangles = 0;
    int32_t baseVertex = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  // Draws of fewer triangles are priced one by one: that costs little, and a summary more.
  static constexpr uint32_t kFewestTriangles = 32;
  static constexpr size_t kMostBytes = size_t{64} << 20;

  // The summary of the draw `key` names, reading `source`; null the first time it is drawn, unless
  // its buffers are `settled` (written before the frame began, or uploaded ahead), and for a source
  // that cannot be summed.
  const TriangleSummary* Find(const Key& key, const DrawArea::Source& source, bool settled);
  // Holds `summary`, made elsewhere of the triangles `key` names, for their draws.
  void Keep(const Key& key, std::shared_ptr<const TriangleSummary> summary);
  void Clear();
  size_t Bytes() const { return bytes_; }

 private:
  struct Hash {
    size_t operator()(const Key& key) const;
  };
  struct Entry {
    std::shared_ptr<const TriangleSummary> summary;  // null until drawn a second time
    uint64_t lastUse = 0;
    bool tried = false;  // summed, or found not to be summable
  };
  void Evict();

  std::unordered_map<Key, Entry, Hash> entries_;
  size_t bytes_ = 0;
  uint64_t uses_ = 0;
};

}  // namespace gfx
