#include "gfx_fixture.h"
#include "platform/stderr_capture.h"

namespace gfx_test {
namespace {

const std::vector<uint32_t> kTexels = {kRed, kGreen, kBlue, kWhite};

// Packed A8R8G8B8 rows of kTexels, 2 x 2.
std::vector<uint8_t> TexelBytes() {
  std::vector<uint8_t> bytes(kTexels.size() * 4);
  std::memcpy(bytes.data(), kTexels.data(), bytes.size());
  return bytes;
}

class TexturesOnDemand : public GfxTest {
 protected:
  // A managed 2 x 2 texture that nothing wrote, whose filler writes kTexels unless `writes` is
  // false; `calls` counts the filler's calls.
  ComPtr<Texture> OnDemand(int& calls, bool writes = true) {
    ComPtr<Texture> texture;
    EXPECT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Put()),
              kOk);
    texture->SetFiller([&calls, writes](Texture& t, Texture::Use) {
      ++calls;
      if (writes) {
        EXPECT_EQ(t.WriteLevel(0, TexelBytes().data(), 8), kOk);
      }
      return true;
    });
    return texture;
  }

  // Draws the texture over the back buffer, texels as they are.
  std::vector<uint32_t> Drawn(Texture* texture) {
    device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0);
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    device_->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    DrawScreenQuad(0, 0, kSize, kSize, kWhite);
    device_->SetTexture(0, nullptr);
    return {Pixel(1, 1), Pixel(6, 1), Pixel(1, 6), Pixel(6, 6)};
  }
};

// The filler writes a texture when a draw or a read first needs it, and again after its levels
// were given back; the texture stays the same object throughout.
TEST_F(TexturesOnDemand, TheFillerWritesWhatADrawOrAReadNeeds) {
  int calls = 0;
  ComPtr<Texture> texture = OnDemand(calls);
  EXPECT_FALSE(texture->HasStorage());
  EXPECT_EQ(calls, 0) << "nothing is made before it is needed";
  EXPECT_EQ(Drawn(texture.Get()), kTexels);
  EXPECT_EQ(TexturePixels(texture.Get()), kTexels);
  EXPECT_EQ(calls, 1);

  texture->ReleaseLevels();
  EXPECT_FALSE(texture->HasStorage());
  EXPECT_EQ(TexturePixels(texture.Get()), kTexels);
  EXPECT_EQ(calls, 2);
  texture->ReleaseLevels();
  EXPECT_EQ(Drawn(texture.Get()), kTexels);
  EXPECT_EQ(calls, 3);

  LockedRect locked;
  texture->ReleaseLevels();
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, LockFlags::ReadOnly), kOk);
  EXPECT_EQ(std::memcmp(locked.bits, kTexels.data(), 8), 0) << "a lock reads what it fills";
  texture->ReleaseLevels();  // a locked level keeps its storage
  texture->UnlockRect(0);
  EXPECT_TRUE(texture->HasStorage());
  EXPECT_EQ(calls, 4);
}

TEST_F(TexturesOnDemand, WhatTheFillerLeavesIsTransparentBlack) {
  int calls = 0;
  ComPtr<Texture> texture = OnDemand(calls, false);
  EXPECT_EQ(TexturePixels(texture.Get()), std::vector<uint32_t>(4, 0u));
  EXPECT_EQ(TexturePixels(texture.Get()), std::vector<uint32_t>(4, 0u));
  EXPECT_EQ(calls, 1) << "the zero bytes are its contents now";
}

// A filler whose levels are not ready yet leaves a draw sampling zero bytes, as a texture nothing
// wrote, without taking their storage, and is asked again at each draw until it writes them; a
// read, which needs them, has it write them at once.
TEST_F(TexturesOnDemand, ADrawSamplesZeroBytesUntilTheFillerHasTheLevelsReady) {
  int calls = 0, unused = 0;
  const std::vector<uint32_t> zeros = Drawn(OnDemand(unused, false).Get());
  bool ready = false;
  std::vector<Texture::Use> asked;
  const auto make = [&] {
    ComPtr<Texture> texture;
    EXPECT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Put()),
              kOk);
    texture->SetFiller([&](Texture& t, Texture::Use use) {
      ++calls;
      asked.push_back(use);
      if (!ready && use == Texture::Use::Sample) return false;
      EXPECT_EQ(t.WriteLevel(0, TexelBytes().data(), 8), kOk);
      return true;
    });
    return texture;
  };
  ComPtr<Texture> texture = make();
  EXPECT_EQ(Drawn(texture.Get()), zeros);
  EXPECT_EQ(Drawn(texture.Get()), zeros);
  EXPECT_FALSE(texture->HasStorage());
  EXPECT_EQ(calls, 2);
  ready = true;
  EXPECT_EQ(Drawn(texture.Get()), kTexels);
  EXPECT_TRUE(texture->HasStorage());
  EXPECT_EQ(Drawn(texture.Get()), kTexels);
  EXPECT_EQ(calls, 3);

  ready = false;
  asked.clear();
  ComPtr<Texture> read = make();
  EXPECT_EQ(Drawn(read.Get()), zeros);
  EXPECT_EQ(TexturePixels(read.Get()), kTexels);
  EXPECT_EQ(Drawn(read.Get()), kTexels);
  EXPECT_EQ(asked, (std::vector{Texture::Use::Sample, Texture::Use::Read}));
}

// A level written a few rows at a time is drawn only whole: until its last row is written, a draw
// samples zero bytes while the filler answers that the rest is not ready, and draws it whole once
// the filler has written the rest. Its rows written in part hold their storage meanwhile.
TEST_F(TexturesOnDemand, ALevelWrittenInPiecesIsDrawnOnlyWhole) {
  ComPtr<Texture> texture;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Put()),
            kOk);
  int calls = 0;
  bool rest = false;
  texture->SetFiller([&](Texture& t, Texture::Use) {
    ++calls;
    if (!rest) return false;
    EXPECT_EQ(t.WriteRows(0, 1, 1, TexelBytes().data() + 8, 8), kOk);
    return true;
  });
  ASSERT_TRUE(texture->WritesRows());
  ASSERT_EQ(texture->WriteRows(0, 0, 1, TexelBytes().data(), 8), kOk);
  EXPECT_TRUE(texture->HasStorage());
  EXPECT_FALSE(texture->Written());
  EXPECT_EQ(Drawn(texture.Get()), std::vector<uint32_t>(4, 0)) << "never a level in part";
  rest = true;
  EXPECT_EQ(Drawn(texture.Get()), kTexels);
  EXPECT_TRUE(texture->Written());
  EXPECT_EQ(calls, 2);

  // Written to its last row, it is whole.
  texture->ReleaseLevels();
  ASSERT_EQ(texture->WriteRows(0, 0, 1, TexelBytes().data(), 8), kOk);
  ASSERT_EQ(texture->WriteRows(0, 1, 1, TexelBytes().data() + 8, 8), kOk);
  EXPECT_EQ(Drawn(texture.Get()), kTexels);
  EXPECT_EQ(calls, 2);
  const StderrCapture refusal;
  EXPECT_NE(texture->WriteRows(0, 1, 2, TexelBytes().data(), 8), kOk) << "past the last row";
}

// Textures whose levels are their CPU copy, and render targets, keep their storage.
TEST_F(TexturesOnDemand, OnlyManagedPicturesWithoutACopyGiveTheirLevelsBack) {
  ComPtr<Texture> copied, system;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, Format::Dxt1, Pool::Managed, copied.Put()), kOk);
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::SystemMem, system.Put()),
            kOk);
  ComPtr<Texture> target;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default,
                                   target.Put()),
            kOk);
  for (Texture* texture : {copied.Get(), system.Get(), target.Get()}) {
    texture->DefineUnwrittenLevels();
    texture->ReleaseLevels();
    EXPECT_TRUE(texture->HasStorage());
  }
}

// A texture about to be written takes over the storage of one that gives its levels back; the
// one that gave it is filled again when it is used.
TEST_F(TexturesOnDemand, StorageGoesToATextureOfTheSameSizeAndFormat) {
  int calls = 0, otherCalls = 0;
  ComPtr<Texture> giver = OnDemand(calls);
  ComPtr<Texture> taker = OnDemand(otherCalls, false);
  ComPtr<Texture> wider, other;
  ASSERT_EQ(device_->CreateTexture(4, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, wider.Put()), kOk);
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8, Pool::Managed, other.Put()), kOk);
  EXPECT_FALSE(taker->TakeStorage(*giver)) << "the giver holds nothing yet";
  giver->DefineUnwrittenLevels();
  EXPECT_FALSE(wider->TakeStorage(*giver));
  EXPECT_FALSE(other->TakeStorage(*giver)) << "stored in another GL format";
  const GLuint given = giver->GlName();
  ASSERT_TRUE(taker->TakeStorage(*giver));
  EXPECT_FALSE(giver->HasStorage());
  EXPECT_TRUE(taker->HasStorage());
  EXPECT_FALSE(taker->Written()) << "until its rows are";
  const std::vector<uint32_t> blue(4, kBlue);
  ASSERT_EQ(taker->WriteRows(0, 0, 2, blue.data(), 8), kOk);
  EXPECT_EQ(taker->GlName(), given) << "written into the storage it took";
  EXPECT_EQ(Drawn(taker.Get()), blue);
  EXPECT_EQ(otherCalls, 0);
  EXPECT_EQ(Drawn(giver.Get()), kTexels);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(taker->TakeStorage(*giver)) << "a texture that holds storage takes none";
}

// A picture without alpha (a JPEG) takes the storage a picture with alpha (a PNG) of its size
// gave back, and samples its alpha as one there, whatever its bytes say.
TEST_F(TexturesOnDemand, APictureWithoutAlphaTakesTheStorageOfOneWithAlpha) {
  int calls = 0;
  ComPtr<Texture> giver = OnDemand(calls);
  giver->DefineUnwrittenLevels();
  ComPtr<Texture> taker;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::X8R8G8B8, Pool::Managed, taker.Put()), kOk);
  ASSERT_TRUE(taker->TakeStorage(*giver));
  const std::vector<uint32_t> alphaZero(4, kBlue & 0x00FFFFFF);
  ASSERT_EQ(taker->WriteRows(0, 0, 2, alphaZero.data(), 8), kOk);
  device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device_->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  device_->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
  device_->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
  EXPECT_EQ(Drawn(taker.Get()), std::vector<uint32_t>(4, kBlue)) << "drawn opaque";
  device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
  EXPECT_EQ(Drawn(giver.Get()), kTexels) << "the giver is filled again";
}

}  // namespace
}  // namespace gfx_test
