/*
 * Draws quad batches of any size from 16-bit indices by cutting them at block borders.
 * WriteQuadIndices restarts its vertex numbers at each block and DrawIndexedQuads adds them back
 * as the base vertex, so both must use the same kQuadsPerBlock.
 */
#include "player/render/quad_blocks.h"

#include <algorithm>

#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"

namespace {

constexpr uint32_t kIndicesPerBlock = 6 * kQuadsPerBlock;

}  // namespace

void WriteQuadIndices(std::span<uint16_t> out, uint32_t firstQuad) {
  static constexpr uint16_t kCorners[6] = {0, 1, 2, 2, 1, 3};
  // A firstQuad of 16,385 gives j = 1, so the first six indices are 4, 5, 6, 6, 5, 7.
  uint32_t j = firstQuad % kQuadsPerBlock;
  // A tail of fewer than six entries is left unwritten.
  for (size_t at = 0; at + 6 <= out.size(); at += 6) {
    for (int k = 0; k < 6; ++k)
      out[at + k] = static_cast<uint16_t>(4 * j + kCorners[k]);
    j = j + 1 == kQuadsPerBlock ? 0 : j + 1;
  }
}

gfx::HResult DrawIndexedQuads(gfx::Device& device, gfx::PrimitiveType type, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t primitiveCount) {
  if (type != gfx::PrimitiveType::TriangleList)
    return DrawIndexedInBudget(device, type, vertexCount, startIndex, primitiveCount);
  // The frame's budget takes the batch's first quads (two triangles each), block after block: a
  // block it cuts is the last one drawn.
  const gfx::FrameDrawBudget::InPieces quads(2);
  const uint64_t refused = gfx::FrameDrawBudget::Refusals();
  gfx::HResult result = gfx::kOk;
  uint64_t index = startIndex;
  // Widened to 64 bits so that three times a large primitive count cannot wrap.
  const uint64_t end = index + uint64_t{3} * primitiveCount;
  while (index + 3 <= end) {
    // From index 0, 40,000 triangles end at index 120,000: block 0 draws indices up to 98,304
    // (32,768 triangles), block 1 the other 21,696 (7,232 triangles) with base vertex 65,536.
    const uint64_t block = index / kIndicesPerBlock;
    const uint64_t blockEnd = std::min(end, (block + 1) * kIndicesPerBlock);
    const uint64_t firstVertex = block * kVerticesPerBlock;
    // A block that starts past vertexCount gets 0 vertices instead of a wrapped difference.
    const uint32_t vertices = static_cast<uint32_t>(std::min<uint64_t>(
        kVerticesPerBlock, vertexCount > firstVertex ? vertexCount - firstVertex : 0));
    // Base vertices of blocks past 2^31 vertices cannot be named; no batch comes near them.
    if (firstVertex > INT32_MAX) return gfx::kInvalidCall;
    const gfx::HResult drawn = device.DrawIndexedPrimitive(
        type, static_cast<int32_t>(firstVertex), 0, vertices, static_cast<uint32_t>(index),
        static_cast<uint32_t>((blockEnd - index) / 3));
    // Keeps the first failure while the later blocks are still tried.
    if (gfx::Failed(drawn) && gfx::Succeeded(result)) result = drawn;
    if (gfx::FrameDrawBudget::Refusals() != refused) break;
    index = blockEnd;
  }
  return result;
}

gfx::HResult DrawIndexedInBudget(gfx::Device& device, gfx::PrimitiveType type, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) {
  const gfx::FrameDrawBudget::InPieces triangles(1);
  return device.DrawIndexedPrimitive(type, 0, 0, vertexCount, startIndex, primitiveCount);
}
