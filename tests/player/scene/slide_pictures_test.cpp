#include <gtest/gtest.h>

#include <algorithm>

#include "objects/text3d/ds_butterfly_constructor.h"
#include "player/support/scene_fixture.h"
#include "tools/project_writer/model_meshes.h"

namespace scene_test {
namespace {

// A picture's texture: 8 x 4 A8R8G8B8 (SolidPng).
constexpr size_t kPictureBytes = 8 * 4 * 4;

uint32_t Colour(size_t slide) {
  return 0xFF000000u | uint32_t(slide * 0x1F3D5B + 0x204060) % 0xFFFFFF;
}

class SlidePictures : public SceneTest {
 protected:
  // Slides of 0.25 s fade in, 0.5 s held and 0.25 s fade out, each on a picture of its colour.
  DS_SlideShow_Light& PlaySlides(size_t count, int mode = 0) {
    std::vector<SlideSpec> specs;
    for (size_t i = 0; i < count; ++i)
      specs.push_back({0.25f, 0.5f, 0.25f, mode, Colour(i)});
    return Play(WriteSlides(specs));
  }

  PictureStore& Store() { return DocumentTlsSlot::Get()->storedPictures; }

  static LinkKey KeyOf(const DS_SlideShow_Light& scene, size_t slide) {
    return ProjectBuilder::RendererOf(*scene.slides[slide])->backgroundLink.Key();
  }

  // The bytes the picture of the slide holds, or is being decoded to hold.
  size_t HeldBy(const DS_SlideShow_Light& scene, size_t slide) {
    return Store().Pictures(KeyOf(scene, slide)).at(0)->ResidentBytes();
  }

  gfx::Texture* PictureOf(const DS_SlideShow_Light& scene, size_t slide) {
    return DocumentTlsSlot::Get()->imageTextureSets[KeyOf(scene, slide)].textures.at(0).Get();
  }
};

// However many slides pass, only the pictures of the slide that shows, of the one that follows and
// of those after them that the bytes read ahead hold hold memory (or are being made), and each
// slide shows its own picture.
TEST_F(SlidePictures, ALongShowHoldsThePicturesOfTwoSlidesAndThoseReadAhead) {
  constexpr size_t kSlides = 12;
  for (const size_t ahead : {size_t(0), 3 * kPictureBytes}) {
    SCOPED_TRACE(ahead);
    const PictureStore::AheadBytesScope readAhead(ahead);
    DS_SlideShow_Light& scene = PlaySlides(kSlides);
    EXPECT_EQ(Store().ResidentBytes(), 0u) << "nothing is decoded before the first frame";
    size_t changes = 0, most = 0;
    int shown = -1;
    for (double t = 0.0; t < 2.5 * kSlides; t += 0.05) {
      const uint32_t pixel = Frame(t);
      if (CurrentIndex() != shown) ++changes;
      shown = CurrentIndex();
      most = std::max(most, Store().ResidentBytes());
      if (scene.FadeAlpha() == 0.0f) {
        EXPECT_EQ(pixel, Colour(size_t(shown))) << t;
      }
    }
    EXPECT_EQ(most, 2 * kPictureBytes + ahead);
    EXPECT_GT(changes, 2 * kSlides);
  }
}

// The player as shipped reads ahead the pictures of the slides after the next as far as 128 MiB
// holds them: of 2,048 x 2,048 pictures (16 MiB each), those of eight slides, in their order.
TEST_F(SlidePictures, TheShowReadsAheadThePicturesThat128MiBHold) {
  constexpr int kSide = 2048;
  constexpr size_t kBytes = size_t(kSide) * kSide * 4, kSlides = 12;
  std::vector<SlideSpec> specs;
  for (size_t i = 0; i < kSlides; ++i)
    specs.push_back({0.25f, 0.5f, 0.25f, 0, 0xFF336699, kSide, kSide});
  const DS_SlideShow_Light& scene = Play(WriteSlides(specs));
  Frame(0.0);
  std::vector<bool> held;
  for (size_t slide = 0; slide < kSlides; ++slide)
    held.push_back(HeldBy(scene, slide) > 0);
  std::vector<bool> expected(2 + (size_t(128) << 20) / kBytes, true);
  expected.resize(kSlides, false);
  EXPECT_EQ(held, expected);
}

// What is read ahead shares one budget: the pictures of the slides after the next take theirs in
// the slides' order, and the models' .x data what they leave. A model on the last slide whose
// pictures fill the budget waits unread, though its .x data is far smaller than one of them, and
// is read once the budget holds its bytes too; what both leave is what the budget has left.
TEST_F(SlidePictures, ModelsReadAheadTakeWhatThePicturesLeave) {
  constexpr size_t kSlides = 8, kModelSlide = 4;
  constexpr int kSide = 64;
  constexpr size_t kBytes = size_t(kSide) * kSide * 4;
  const std::vector<uint8_t> torus = TorusMesh(64, 25.0f);
  ASSERT_LT(2 * torus.size(), kBytes);
  for (const size_t more : {size_t(0), size_t(1) << 20}) {
    SCOPED_TRACE(more);
    const PictureStore::AheadBytesScope readAhead(3 * kBytes + more);
    ProjectBuilder project;
    for (size_t i = 0; i < kSlides; ++i) {
      DS_SlideContainer& slide = project.AddSlide(0.25f, 0.5f, 0.25f);
      ProjectBuilder::RendererOf(slide)->backgroundLink =
          project.StorePicture(u"slide.png", SolidPng(Colour(i), kSide, kSide));
      if (i != kModelSlide) continue;
      auto bodies = std::make_unique<DS_ButterflyConstructor>();
      bodies->bodyMesh = DS_MeshFile(u"torus.x", 1);
      ResourceDataRecord mesh;
      mesh.path = u"torus.x";
      mesh.bytes = torus;
      project.Document().resourceRecords[bodies->bodyMesh.Key()] = {std::move(mesh)};
      slide.savedObjects.push_back(std::move(bodies));
    }
    Play(project.Write());
    Frame(0.0);
    DS_DocResManager& document = *CurrentDocument();
    ASSERT_TRUE(document.Cache().WaitForMeshes());
    EXPECT_EQ(document.Cache().MeshesLeftOutAhead(), more == 0);
    EXPECT_EQ(document.ReadAheadFull(), more == 0);
    if (more == 0) {
      EXPECT_EQ(document.ReadAheadLeft(), 0u);
    } else {
      EXPECT_LT(document.ReadAheadLeft(), more) << "the model's .x data takes its share";
      EXPECT_GT(document.ReadAheadLeft(), more / 2) << "and no more than it reads";
    }
  }
}

// Pictures lend their storage only to pictures of their size, so a show of many sizes leaves
// storage that no picture takes: however long it is, it holds the pictures of the slide that
// shows and of the one that follows, and at most two given back that kept their storage.
TEST_F(SlidePictures, ALongShowOfManySizesHoldsTwoSlidesAndTwoGivenBack) {
  const PictureStore::AheadBytesScope noneAhead(0);
  // Each size on two slides in a row, the second taking the first's storage, and the sizes
  // twice over; all of the same bytes, so that what is held is a count of pictures.
  const std::pair<int, int> sizes[] = {{16, 8}, {8, 16}, {32, 4}, {4, 32}};
  constexpr size_t kBytes = 16 * 8 * 4;
  std::vector<SlideSpec> specs;
  for (int round = 0; round < 2; ++round)
    for (const auto& [width, height] : sizes)
      for (int twice = 0; twice < 2; ++twice)
        specs.push_back({0.25f, 0.5f, 0.25f, 0, Colour(specs.size()), width, height});
  DS_SlideShow_Light& scene = Play(WriteSlides(specs));
  for (double t = 0.0; t < double(specs.size()); t += 0.05) {
    const uint32_t pixel = Frame(t);
    EXPECT_LE(Store().ResidentBytes(), 4 * kBytes) << t;
    if (scene.FadeAlpha() == 0.0f) {
      EXPECT_EQ(pixel, Colour(size_t(CurrentIndex()))) << t;
    }
  }
}

// Pictures given back keep their storage for pictures of their size to come, two of them at the
// most, the latest given back: a show of pictures of as many sizes as slides, each let go with
// its storage, holds at its peak the pictures of the slide that shows, of the one that follows,
// and two given back.
TEST_F(SlidePictures, TwoPicturesGivenBackKeepTheirStorage) {
  const PictureStore::AheadBytesScope noneAhead(0);
  const std::pair<int, int> sizes[] = {{16, 8}, {8, 16}, {32, 4},  {4, 32},
                                       {64, 2}, {2, 64}, {128, 1}, {1, 128}};
  constexpr size_t kBytes = 128 * 4;
  std::vector<SlideSpec> specs;
  for (const auto& [width, height] : sizes)
    specs.push_back({0.25f, 0.5f, 0.25f, 0, Colour(specs.size()), width, height});
  Play(WriteSlides(specs));
  size_t peak = 0;
  for (double t = 0.0; t < double(specs.size()) - 1.0; t += 0.05) {
    Frame(t);
    peak = std::max(peak, Store().ResidentBytes());
  }
  EXPECT_EQ(peak, (2 + 2) * kBytes);
}

// A link jump makes ready the pictures of the slide after the one it shows, and they stay while
// that slide shows: whether they held nothing (a jump far ahead), held their pixels (a jump back
// to the slide before the one that showed), were being decoded (the showing slide again), or are
// those of the first slide (a jump to the last).
TEST_F(SlidePictures, AJumpKeepsThePicturesOfTheSlideAfterIt) {
  constexpr size_t kSlides = 10;
  struct Jump {
    unsigned from, to;
  };
  DS_SlideShow_Light& scene = PlaySlides(kSlides);
  double t = 0.0;
  Frame(t);
  for (const Jump jump : {Jump{0, 7}, Jump{4, 3}, Jump{2, 2}, Jump{5, 9}}) {
    SCOPED_TRACE(testing::Message() << "from " << jump.from << " to " << jump.to);
    scene.JumpTo(jump.from);
    for (const double end = t + 0.4; t < end; t += 0.05)
      Frame(t);
    scene.JumpTo(jump.to);
    const size_t after = (jump.to + 1) % kSlides;
    while (CurrentIndex() == int(jump.to)) {
      Frame(t += 0.05);
      EXPECT_EQ(HeldBy(scene, after), kPictureBytes) << t;
    }
    EXPECT_EQ(CurrentIndex(), int(after));
  }
}

// Once a frame, as the player does, a picture decoded for the slide that follows, or for one read
// ahead, is written before that slide shows, so that its change does not write it.
TEST_F(SlidePictures, ThePicturesOfTheSlidesThatFollowAreWrittenBeforeTheyShow) {
  for (const size_t ahead : {size_t(0), kPictureBytes}) {
    SCOPED_TRACE(ahead);
    const PictureStore::AheadBytesScope readAhead(ahead);
    DS_SlideShow_Light& scene = PlaySlides(4);
    // The first frame, its own picture written for it alone.
    scene.Update(0.1);
    Store().Pictures(KeyOf(scene, 0)).at(0)->WriteNow();
    Drawn(scene);
    EXPECT_TRUE(PictureOf(scene, 0)->HasStorage()) << "drawn";
    EXPECT_FALSE(PictureOf(scene, 1)->HasStorage());
    Store().FinishDecoding();
    DocumentTlsSlot::Get()->WriteAhead();
    EXPECT_TRUE(PictureOf(scene, 1)->HasStorage());
    EXPECT_EQ(PictureOf(scene, 2)->HasStorage(), ahead > 0) << "read ahead";
    EXPECT_FALSE(PictureOf(scene, 3)->HasStorage()) << "past the bytes read ahead";
  }
}

// A link jump to a slide far ahead shows its picture, which held nothing before.
TEST_F(SlidePictures, AJumpToAFarSlideShowsItsPicture) {
  const PictureStore::AheadBytesScope noneAhead(0);
  constexpr size_t kSlides = 10, kFar = 7;
  DS_SlideShow_Light& scene = PlaySlides(kSlides);
  EXPECT_EQ(Frame(0.1), Colour(0));
  EXPECT_FALSE(PictureOf(scene, kFar)->HasStorage());
  scene.JumpTo(unsigned(kFar));
  Frame(0.15);
  EXPECT_TRUE(PictureOf(scene, kFar)->HasStorage()) << "made for its first frame";
  Frame(0.3);
  EXPECT_EQ(Frame(0.45), Colour(kFar));
  EXPECT_FALSE(PictureOf(scene, 0)->HasStorage()) << "the slide left gave its picture back";
  EXPECT_LE(Store().ResidentBytes(), 2 * kPictureBytes);
}

// A slide that stays until a jump keeps its picture and has no slide that follows.
TEST_F(SlidePictures, ASlideThatStaysHoldsItsPictureAlone) {
  DS_SlideShow_Light& scene = PlaySlides(3, DS_SlideContainer::kStays);
  for (const double t : {0.1, 50.0, 5000.0}) {
    EXPECT_EQ(Frame(t), Colour(0)) << t;
    EXPECT_EQ(Store().ResidentBytes(), kPictureBytes) << t;
  }
  scene.JumpTo(2);
  for (double t = 5000.0; t < 5000.5; t += 0.05)
    Frame(t);
  EXPECT_EQ(Frame(5001.0), Colour(2));
  EXPECT_FALSE(PictureOf(scene, 0)->HasStorage());
  EXPECT_EQ(Store().ResidentBytes(), kPictureBytes);
}

}  // namespace
}  // namespace scene_test
