#include "platform/gfx/triangle_summaries.h"

#include <algorithm>
#include <vector>

namespace gfx {

namespace {

// An entry without a summary counts this much against the bound: a key seen once.
constexpr size_t kEntryBytes = 96;

}  // namespace

size_t TriangleSummaries::Hash::operator()(const Key& key) const {
  uint64_t h = key.vertices * 0x9E3779B97F4A7C15ull ^ key.indices;
  for (const uint64_t part :
       {uint64_t(key.offset) << 32 | key.stride, uint64_t(key.first) << 32 | key.triangles,
        uint64_t(uint32_t(key.baseVertex))})
    h = (h ^ part) * 0xFF51AFD7ED558CCDull;
  return size_t(h ^ (h >> 29));
}

const TriangleSummary* TriangleSummaries::Find(const Key& key, const DrawArea::Source& source,
                                               bool settled) {
  if (key.triangles < kFewestTriangles) return nullptr;
  ++uses_;
  const auto [at, added] = entries_.try_emplace(key);
  at->second.lastUse = uses_;
  if (added) {
    bytes_ += kEntryBytes;
    // The entry just drawn is the most recent: eviction keeps it.
    if (bytes_ > kMostBytes) Evict();
    if (!settled) return nullptr;
  }
  Entry& entry = at->second;
  if (!entry.tried) {
    entry.tried = true;
    entry.summary = TriangleSummary::Of(source, key.triangles);
    // A draw that cannot be summed is priced one by one from now on; its entry stays to say so.
    if (!entry.summary) return nullptr;
    bytes_ += entry.summary->Bytes();
    if (bytes_ > kMostBytes) {
      // Kept alive through the eviction, which may take its entry.
      const std::shared_ptr<const TriangleSummary> summary = entry.summary;
      Evict();
      const auto still = entries_.find(key);
      return still != entries_.end() ? still->second.summary.get() : nullptr;
    }
  }
  return entry.summary.get();
}

void TriangleSummaries::Keep(const Key& key, std::shared_ptr<const TriangleSummary> summary) {
  if (key.triangles < kFewestTriangles || !summary) return;
  const auto [at, added] = entries_.try_emplace(key);
  Entry& entry = at->second;
  if (added) bytes_ += kEntryBytes;
  if (entry.summary) bytes_ -= entry.summary->Bytes();
  entry.summary = std::move(summary);
  entry.tried = true;
  entry.lastUse = ++uses_;
  bytes_ += entry.summary->Bytes();
  if (bytes_ > kMostBytes) Evict();
}

void TriangleSummaries::Clear() {
  entries_.clear();
  bytes_ = 0;
}

void TriangleSummaries::Evict() {
  // The least recently drawn half goes, and the least recently drawn half of the rest while they
  // still pass the bound (a few large summaries drawn after many small entries); the entry drawn
  // last stays.
  while (bytes_ > kMostBytes && entries_.size() > 1) {
    std::vector<uint64_t> uses;
    uses.reserve(entries_.size());
    for (const auto& [key, entry] : entries_)
      uses.push_back(entry.lastUse);
    std::nth_element(uses.begin(), uses.begin() + std::ptrdiff_t(uses.size() / 2), uses.end());
    const uint64_t oldest = uses[uses.size() / 2];
    for (auto entry = entries_.begin(); entry != entries_.end();) {
      if (entry->second.lastUse < oldest) {
        bytes_ -= kEntryBytes + (entry->second.summary ? entry->second.summary->Bytes() : 0);
        entry = entries_.erase(entry);
      } else {
        ++entry;
      }
    }
  }
}

}  // namespace gfx
