#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

// Draws of many triangles, sent one after the other without a frame's end, leave at most
// kMostFences fences unpassed: the device waits for the driver's oldest before it sends more, so
// that what the driver holds binned stays bounded. What they draw is unchanged.
TEST_F(GfxTest, DrawingSentAheadOfTheDriverStaysBounded) {
  constexpr uint32_t kTriangles = 40000;
  // A strip of kTriangles triangles over the left half of the back buffer.
  std::vector<ScreenVertex> strip;
  for (uint32_t v = 0; v < kTriangles + 2; ++v)
    strip.push_back(
        {v % 2 == 0 ? 0.0f : 4.0f, float(8 * v) / (kTriangles + 2), 0.5f, 1, kRed, 0, 0});
  ComPtr<VertexBuffer> vb;
  ASSERT_EQ(device_->CreateVertexBuffer(uint32_t(strip.size() * sizeof(ScreenVertex)),
                                        Usage::WriteOnly, kScreenFvf, Pool::Managed, vb.Put()),
            kOk);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), kOk);
  std::memcpy(p, strip.data(), strip.size() * sizeof(ScreenVertex));
  vb->Unlock();

  ASSERT_EQ(device_->BeginScene(), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0);
  size_t most = 0;
  for (int draw = 0; draw < 20; ++draw) {
    DrawStrip(vb.Get(), kScreenFvf, sizeof(ScreenVertex), kTriangles);
    most = std::max(most, device_->FencesInFlight());
  }
  device_->EndScene();
  EXPECT_EQ(most, WorkInFlight::kMostFences) << "fenced, and waited for";
  EXPECT_TRUE(ColorNear(Pixel(1, 4), kRed));
  EXPECT_TRUE(ColorNear(Pixel(6, 4), kBlack));
}

}  // namespace
}  // namespace gfx_test
