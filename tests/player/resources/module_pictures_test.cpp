#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/archive/data_records.h"
#include "platform/bytes_read.h"
#include "platform/gfx/surface_pixels.h"
#include "platform/res/data_modules.h"
#include "platform/res/pe_resource_reader.h"
#include "platform/stderr_capture.h"
#include "platform/sys/file_paths.h"
#include "player/resources/texture_cache.h"
#include "player/support/body_writer.h"
#include "player/support/document_fixture.h"
#include "player/support/pe_module_writer.h"
#include "player/support/scene_fixture.h"

namespace module_pictures_test {
namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
// What reading the count of bytes read reads.
constexpr uint64_t kCounting = 1024;

using document_test::DocumentTest;
using document_test::Record;
using scene_test::SceneTest;
using scene_test::SolidPng;

class ModulePictureFiles : public DocumentTest {
 protected:
  // Writes the module and reads its directory; answers its name as a link names it.
  zkw_string Module(const std::string& stem, const PeModuleWriter& writer) {
    const std::filesystem::path path = folder_ / UniqueModuleName(stem);
    writer.WriteTo(path);
    const zkw_string name = FromUtf8(path.string());
    EXPECT_NE(res::GetDataModule(name), nullptr);
    return name;
  }
};

// A module's picture is refused before the rest of it is read: by its size past a picture's
// bound, or when it is empty, with nothing of it read; by its first bytes, with no more than them
// read. One line names it and says why, once, whether a picture link or a frame link names it.
TEST_F(ModulePictureFiles, APictureIsCheckedBeforeTheRestOfItIsRead) {
  const std::vector<uint8_t> junk(64, 'x');
  const struct {
    const char* what;
    PeModuleWriter writer;
    std::string why;  // empty: the line gives the picture decoder's reason
    uint64_t mostRead;
  } cases[] = {
      {"past the bound",
       PeModuleWriter().AddLarge({u"DDS", 0}, 1, document_test::Png(4, 4), kMaxPictureBytes + 1),
       "it is a resource of 268435457 bytes, past the bound of 268435456 bytes", 0},
      // At the bound its size passes: its first bytes refuse it.
      {"at the bound", PeModuleWriter().AddLarge({u"DDS", 0}, 1, junk, kMaxPictureBytes), "",
       gfx::image::kPictureHeadBytes},
      {"empty", PeModuleWriter().AddDds(1, {}), "the resource is empty", 0},
      {"no picture's first bytes", PeModuleWriter().AddLarge({u"DDS", 0}, 1, junk, 8 * kMiB), "",
       gfx::image::kPictureHeadBytes},
  };
  const struct {
    const char* what;
    std::function<bool(const zkw_string&)> made;
  } askers[] = {
      {"a picture link",
       [&](const zkw_string& module) {
         return bool(Doc().Cache().GetLinkTexture(Record(1, module)).texture);
       }},
      {"a frame link",
       [&](const zkw_string& module) {
         return !Doc().BuildLinkTextures(DS_FileLink3(module, 1), 0).textures.empty();
       }},
  };
  for (const auto& c : cases) {
    for (const auto& asker : askers) {
      SCOPED_TRACE(std::string(c.what) + ", " + asker.what);
      const zkw_string module = Module("refused", c.writer);
      StderrCapture capture;
      const uint64_t before = ProcessBytesRead();
      EXPECT_FALSE(asker.made(module));
      EXPECT_LE(ProcessBytesRead() - before, c.mostRead + kCounting);
      EXPECT_FALSE(asker.made(module)) << "asked again";
      const std::string line = capture.Take();
      const std::string start = "Vornview: the picture 1 of " + ToUtf8(module) + " is left out: ";
      if (!c.why.empty()) {
        EXPECT_EQ(line, start + c.why + "\n");
      } else {
        EXPECT_EQ(line, start + "unknown image type\n");
      }
    }
  }

  // A picture a picture link names is read as far as its header when its texture is made, and in
  // full only when its pixels are used: a PNG of 8 MiB (16 x 8, then zeros), a DDS of 4 MiB.
  const struct {
    const char* what;
    PeModuleWriter writer;
    uint32_t width, height, firstTexel;
    uint64_t size;
  } taken[] = {
      {"a PNG",
       PeModuleWriter().AddLarge({u"DDS", 0}, 1, document_test::Png(16, 8, 0xFF208040), 8 * kMiB),
       16, 8, 0xFF208040u, 8 * kMiB},
      {"a DDS",
       PeModuleWriter().AddDds(1, gfx_image_test::MakeDds(gfx::Format::A8R8G8B8, 1024, 1024,
                                                          {std::vector<uint8_t>(4 * kMiB, 0x9C)})),
       1024, 1024, 0x9C9C9C9Cu, 4 * kMiB},
  };
  for (const auto& t : taken) {
    SCOPED_TRACE(t.what);
    const zkw_string module = Module("taken", t.writer);
    uint64_t before = ProcessBytesRead();
    const TextureRef made = Doc().Cache().GetLinkTexture(Record(1, module));
    ASSERT_TRUE(made.texture);
    EXPECT_EQ(made.width, t.width);
    EXPECT_EQ(made.height, t.height);
    EXPECT_LE(ProcessBytesRead() - before, (68u << 10) + kCounting)
        << "its first bytes, its header";
    before = ProcessBytesRead();
    EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()).front(), t.firstTexel);
    EXPECT_GE(ProcessBytesRead() - before, t.size) << "all of it, once used";
  }
}

// A picture whose module lists it with bytes outside its file is told as such, not as a picture
// the module does not hold: by its size when that passes a picture's bound (4 GiB - 1 stated),
// else by its bytes running past the file's end. A picture link and a frame link say alike.
TEST_F(ModulePictureFiles, APictureWhoseBytesLieOutsideItsFileSaysSo) {
  const std::vector<uint8_t> png = document_test::Png(4, 4);
  const PeModuleWriter writer = PeModuleWriter().AddDds(1, png);
  // The module's bytes with the size its one resource states changed to `size`.
  const auto stating = [&](uint32_t size) {
    std::vector<uint8_t> bytes = writer.Build();
    const uint32_t stated = uint32_t(png.size());
    for (size_t at = 0x204; at + 4 <= bytes.size(); at += 4) {
      uint32_t word = 0, before = 0;
      std::memcpy(&word, bytes.data() + at, 4);
      std::memcpy(&before, bytes.data() + at - 4, 4);
      if (word == stated && before >= 0x1000 && before < 0x2000) {
        std::memcpy(bytes.data() + at, &size, 4);
        break;
      }
    }
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> module;
    std::string why;
  } cases[] = {
      {"stating 4 GiB - 1", stating(0xFFFFFFFFu),
       "it is a resource of 4294967295 bytes, past the bound of 268435456 bytes"},
      {"running past the file's end", stating(uint32_t(writer.FileSize())),
       "its bytes run past the end of its module's file"},
  };
  for (const auto& c : cases) {
    for (const bool frames : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (frames ? ", a frame link" : ", a picture link"));
      const std::filesystem::path path = folder_ / UniqueModuleName("outside");
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.module.data()), std::streamsize(c.module.size()));
      const zkw_string module = FromUtf8(path.string());
      ASSERT_NE(res::GetDataModule(module), nullptr);
      StderrCapture capture;
      if (frames) {
        EXPECT_TRUE(Doc().BuildLinkTextures(DS_FileLink3(module, 1), 0).textures.empty());
      } else {
        EXPECT_FALSE(Doc().Cache().GetLinkTexture(Record(1, module)).texture);
      }
      EXPECT_EQ(capture.Take(),
                "Vornview: the picture 1 of " + ToUtf8(module) + " is left out: " + c.why + "\n");
    }
  }
}

// A module's picture pack (the records of a picture's frames) is a picture too: past a picture's
// bound it is left out unread, with one line.
TEST_F(ModulePictureFiles, APicturePackPastThePictureBoundIsLeftOutUnread) {
  const zkw_string module =
      Module("pack", PeModuleWriter().AddLarge({u"DDS", 0}, 1, {1, 0, 0, 0}, kMaxPictureBytes + 1));
  StderrCapture capture;
  const uint64_t before = ProcessBytesRead();
  EXPECT_TRUE(Doc().LoadModulePictures(DS_FileLink3(module, 1)).textures.empty());
  EXPECT_LE(ProcessBytesRead() - before, kCounting);
  EXPECT_EQ(capture.Take(),
            "Vornview: the picture 1 of " + ToUtf8(module) + " is left out: it is a resource of " +
                std::to_string(kMaxPictureBytes + 1) + " bytes, past the bound of " +
                std::to_string(kMaxPictureBytes) + " bytes\n");
}

// A module that lists more resources than the player reads says so in the line of a picture it
// lists past them.
TEST_F(ModulePictureFiles, APicturePastTheResourcesReadSaysSo) {
  const zkw_string module =
      Module("crowded",
             PeModuleWriter().AddLeading(res::kMaxPeResources).AddDds(7, document_test::Png(4, 4)));
  StderrCapture capture;
  EXPECT_FALSE(Doc().Cache().GetLinkTexture(Record(7, module)).texture);
  EXPECT_EQ(capture.Take(),
            "Vornview: the picture 7 of " + ToUtf8(module) +
                " is left out: its module holds no picture of that id among the resources the "
                "player reads of it (its directory lists more than the player reads: at most "
                "65536 resources)\n");
}

uint32_t Colour(size_t slide) {
  return 0xFF000000u | uint32_t(slide * 0x1F3D5B + 0x204060) % 0xFFFFFF;
}

// Where the pictures of a show lie: in modules, or in picture files the project names.
enum class HeldIn { Modules, Files };

class PictureSlides : public SceneTest, public testing::WithParamInterface<HeldIn> {
 protected:
  // Slides of 0.25 s fade in, 0.5 s held and 0.25 s fade out, slide i on picture i % `pictures`:
  // an 8 x 4 PNG of its colour, then zeros to 1 MiB, the picture 1 of a module of its own or a
  // file of its own.
  DS_SlideShow_Light& PlaySlides(size_t count, size_t pictures) {
    std::vector<uint8_t> written;
    {
      // The builder's document goes with it: it goes before the project is played.
      ProjectBuilder project;
      std::vector<DS_ImageFileLink> links;
      for (size_t i = 0; i < pictures; ++i) {
        const std::string stem = "slide" + std::to_string(i) + "_" + std::to_string(getpid()) +
                                 "_" + std::to_string(sets_);
        std::vector<uint8_t> png = SolidPng(Colour(i));
        if (GetParam() == HeldIn::Modules) {
          const std::filesystem::path file = folder_ / (stem + ".dll");
          PeModuleWriter().AddLarge({u"DDS", 0}, 1, png, kMiB).WriteTo(file);
          links.emplace_back(FromUtf8(file.string()), 1);
          continue;
        }
        const std::filesystem::path file = folder_ / (stem + ".png");
        png.resize(kMiB);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // A link whose record names the file and carries no bytes.
        links.emplace_back(FromUtf8(stem + ".png"), int64_t(i + 1));
        project.Document().resourceRecords[links.back().Key()] = {
            document_test::Record(0, u"", {}, FromUtf8(file.string()))};
        files_.push_back(FromUtf8(file.string()));
      }
      ++sets_;
      for (size_t i = 0; i < count; ++i) {
        DS_SlideContainer& slide = project.AddSlide(0.25f, 0.5f, 0.25f);
        ProjectBuilder::RendererOf(slide)->backgroundLink = links[i % pictures];
      }
      written = project.Write();
    }
    return Play(written);
  }

  const PictureStore& Pictures() { return DocumentTlsSlot::Get()->Cache().Pictures(); }

  // The bytes the picture of the slide holds, or is being decoded to hold.
  size_t HeldBy(const DS_SlideShow_Light& scene, size_t slide, size_t pictures) {
    const DS_FileLink3& link = ProjectBuilder::RendererOf(*scene.slides[slide])->backgroundLink;
    const LinkKey key = GetParam() == HeldIn::Modules
                            ? LinkKey{zkw_string(sys::FileNamePart(link.name)), 1}
                            : LinkKey{files_[files_.size() - pictures + slide % pictures],
                                      TextureCache::kFilePictureId};
    const auto& held = Pictures().Pictures(key);
    return held.empty() ? 0 : held.front()->ResidentBytes();
  }

  int sets_ = 0;
  std::vector<zkw_string> files_;
};

// However many slides pass, a picture is read only when its slide comes, and only the pictures of
// the slide that shows and of the one that follows hold memory, the latter's decoded ahead from
// the first frame past the change's frames, when that slide is made, also where a later slide shows
// a picture an earlier one showed: each slide shows its own picture.
TEST_P(PictureSlides, ALongShowReadsAndHoldsThePicturesOfTwoSlides) {
  constexpr size_t kSlides = 8, kPictures = 5, kPictureBytes = 8 * 4 * 4;
  // Of the slides that follow, only the next one: none read further ahead.
  const PictureStore::AheadBytesScope noneAhead(0);
  const uint64_t before = ProcessBytesRead();
  DS_SlideShow_Light& scene = PlaySlides(kSlides, kPictures);
  EXPECT_LT(ProcessBytesRead() - before, kMiB) << "no picture's bytes before the first frame";
  EXPECT_EQ(Pictures().ResidentBytes(), 0u);
  size_t changes = 0;
  int shown = -1, slideFrames = 0;
  for (double t = 0.0; t < 1.25 * kSlides; t += 0.05) {
    const uint32_t pixel = Frame(t);
    const bool firstFrame = CurrentIndex() != shown;
    if (firstFrame) ++changes;
    slideFrames = firstFrame ? 0 : slideFrames + 1;
    shown = CurrentIndex();
    EXPECT_LE(Pictures().ResidentBytes(), 2 * kPictureBytes) << t;
    if (slideFrames >= DS_SlideShow_Light::kChangeFrames) {
      EXPECT_EQ(HeldBy(scene, (size_t(shown) + 1) % kSlides, kPictures), kPictureBytes) << t;
    }
    if (scene.FadeAlpha() == 0.0f) {
      EXPECT_EQ(pixel, Colour(size_t(shown) % kPictures)) << t;
    }
  }
  EXPECT_GE(changes, kSlides);
}

INSTANTIATE_TEST_SUITE_P(InModulesAndFiles, PictureSlides,
                         testing::Values(HeldIn::Modules, HeldIn::Files),
                         [](const testing::TestParamInfo<HeldIn>& info) {
                           return info.param == HeldIn::Modules ? "Modules" : "Files";
                         });

}  // namespace
}  // namespace module_pictures_test
