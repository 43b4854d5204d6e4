// write_sound_bomb <output> <kind> [file]
// Writes a project whose sound objects ask for a lot of sound. tools/sound_bomb.sh measures how
// much the player holds for it. Kinds (one slide, a grey picture, shown for a minute, unless said):
//   lying-mp3      an MP3 sound of 8.7 hours of frames whose Xing header states 100 frames
//   twelve-mp3     twelve MP3 sounds of 700 s each (the demo's music, 32 kHz stereo)
//   low-rate-wave  a WAVE sound of 760 s of 8 kHz 8-bit mono samples (6 MB)
//   outside-sound  an MP3 sound object that names `file` by its path and carries nothing
//   outside-music  a music track that names `file` by its path and carries nothing
//   five-slides    five slides of 3 s, each with two sounds of 580 s (98 MiB decoded each): MP3
//                  sounds on slides 1, 3 and 5, WAVE sounds of 8 kHz 8-bit mono on slides 2 and 4
//   eight-first    eight MP3 sounds of 580 s on the first of two slides of 3 s
//   eight-first-wave  the same with WAVE sounds of 8 kHz 8-bit mono
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/sound_bytes.h"
#include "platform/audio/wave_bytes.h"
#include "platform/gfx_image/library_pictures.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "player/sound/ds_mp3_constructor.h"
#include "player/sound/ds_wav_constructor.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/project_builder.h"

namespace {

void AddMp3(DS_SlideContainer& slide, const std::string& path, std::vector<uint8_t> bytes) {
  auto mp3 = std::make_unique<DS_MP3_Constructor>();
  mp3->file.path = FromUtf8(path);
  mp3->file.bytes = std::move(bytes);
  slide.savedObjects.push_back(std::move(mp3));
}

// The slide on a grey picture of its own.
DS_SlideContainer& AddGreySlide(ProjectBuilder& project, float hold) {
  DS_SlideContainer& slide = project.AddSlide(0.5f, hold, 0.5f);
  const auto grey = gfx_image_test::WritePng({64, 64, PNG_COLOR_TYPE_GRAY, 8, false, 9},
                                             [](int, uint8_t* row) { std::fill_n(row, 64, 0x80); });
  if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide))
    renderer->backgroundLink = project.StorePicture(u"grey.png", grey);
  return slide;
}

// The demo's music (25.3 s of 32 kHz stereo) `copies` times, under an Info header that states
// the frames truly.
std::vector<uint8_t> DemoMusicTimes(int copies) {
  const auto music = sound_bytes::Mp3Frames(sound_bytes::SourceFile("assets/demo/demo_music.mp3"));
  return sound_bytes::Mp3WithStatedFrames(music, "Info", uint32_t(music.size() * copies), copies);
}

// `seconds` of 8 kHz 8-bit mono samples, a square wave.
std::vector<uint8_t> LowRateWave(double seconds) {
  using namespace wave_bytes;
  std::vector<uint8_t> samples(size_t(8000 * seconds));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = uint8_t(128 + 40 * ((i / 20) % 2));
  return Riff({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", samples)});
}

void AddWave(ProjectBuilder& project, DS_SlideContainer& slide, const std::string& name,
             std::vector<uint8_t> bytes) {
  auto wav = std::make_unique<DS_WAV_Constructor>();
  wav->link = project.StorePicture(FromUtf8(name), std::move(bytes));
  slide.savedObjects.push_back(std::move(wav));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc >= 3 ? argv[2] : "";
  const bool known = kind == "lying-mp3" || kind == "twelve-mp3" || kind == "low-rate-wave" ||
                     kind == "five-slides" || kind == "eight-first" || kind == "eight-first-wave";
  if (!(argc == 3 && known) &&
      !(argc == 4 && (kind == "outside-sound" || kind == "outside-music"))) {
    std::fprintf(stderr,
                 "usage: %s <output> lying-mp3|twelve-mp3|low-rate-wave|five-slides|eight-first|"
                 "eight-first-wave\n"
                 "       %s <output> outside-sound|outside-music <file>\n",
                 argv[0], argv[0]);
    return 2;
  }
  RegisterProgramClasses();
  ProjectBuilder project;
  // 23 copies of the demo's music: 582 s, 98 MiB at the device's 44.1 kHz stereo.
  constexpr int kCopies = 23;
  if (kind == "five-slides") {
    const auto mp3 = DemoMusicTimes(kCopies);
    const auto wave = LowRateWave(582.0);
    for (int s = 0; s < 5; ++s) {
      DS_SlideContainer& slide = AddGreySlide(project, 2.0f);
      for (int i = 0; i < 2; ++i) {
        const std::string name = "slide" + std::to_string(s + 1) + "-" + std::to_string(i + 1);
        if (s % 2 == 0) {
          AddMp3(slide, "C:\\Sounds\\" + name + ".mp3", mp3);
        } else {
          AddWave(project, slide, name + ".wav", wave);
        }
      }
    }
  } else if (kind == "eight-first" || kind == "eight-first-wave") {
    const auto mp3 = DemoMusicTimes(kCopies);
    const auto wave = LowRateWave(kind == "eight-first" ? 0.0 : 582.0);
    DS_SlideContainer& first = AddGreySlide(project, 2.0f);
    for (int i = 0; i < 8; ++i) {
      const std::string name = "music" + std::to_string(i);
      if (kind == "eight-first") {
        AddMp3(first, "C:\\Sounds\\" + name + ".mp3", mp3);
      } else {
        AddWave(project, first, name + ".wav", wave);
      }
    }
    AddGreySlide(project, 2.0f);
  } else {
    DS_SlideContainer& slide = AddGreySlide(project, 60.0f);
    if (kind == "lying-mp3") {
      // 7.9 s of tone a copy: 3965 copies are 8.7 hours.
      const auto tone =
          sound_bytes::Mp3Frames(sound_bytes::SourceFile("tests/player/sound/data/tone_7_9s.mp3"));
      AddMp3(slide, "C:\\Sounds\\lying.mp3",
             sound_bytes::Mp3WithStatedFrames(tone, "Xing", 100, 3965));
    } else if (kind == "twelve-mp3") {
      // 28 copies are 708 s.
      const auto bytes = DemoMusicTimes(28);
      for (int i = 0; i < 12; ++i)
        AddMp3(slide, "C:\\Sounds\\music" + std::to_string(i) + ".mp3", bytes);
    } else if (kind == "outside-sound") {
      AddMp3(slide, argv[3], {});
    } else if (kind == "outside-music") {
      project.AddTrack(u"Outside", FromUtf8(argv[3]), {});
    } else {
      AddWave(project, slide, "low-rate.wav", LowRateWave(760.0));
    }
  }
  const size_t bytes = project.WriteFile(argv[1]);
  if (bytes == 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  std::printf("%s: %s, %zu bytes\n", argv[1], kind.c_str(), bytes);
  return 0;
}
