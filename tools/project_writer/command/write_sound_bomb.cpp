// write_sound_bomb <output> <kind>
// Writes a project of one slide (a grey picture, shown for a minute) whose sound objects ask for a
// lot of decoded sound. tools/sound_bomb.sh measures how much the player holds for it. Kinds:
//   lying-mp3      an MP3 sound of 8.7 hours of frames whose Xing header states 100 frames
//   twelve-mp3     twelve MP3 sounds of 700 s each (the demo's music, 32 kHz stereo)
//   low-rate-wave  a WAVE sound of 760 s of 8 kHz 8-bit mono samples (6 MB)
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

void AddMp3(DS_SlideContainer& slide, const std::string& name, std::vector<uint8_t> bytes) {
  auto mp3 = std::make_unique<DS_MP3_Constructor>();
  mp3->file.path = FromUtf8("C:\\Sounds\\" + name);
  mp3->file.bytes = std::move(bytes);
  slide.savedObjects.push_back(std::move(mp3));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 3 ? argv[2] : "";
  if (kind != "lying-mp3" && kind != "twelve-mp3" && kind != "low-rate-wave") {
    std::fprintf(stderr, "usage: %s <output> lying-mp3|twelve-mp3|low-rate-wave\n", argv[0]);
    return 2;
  }
  RegisterProgramClasses();
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(0.5f, 60.0f, 0.5f);
  const auto grey = gfx_image_test::WritePng({64, 64, PNG_COLOR_TYPE_GRAY, 8, false, 9},
                                             [](int, uint8_t* row) { std::fill_n(row, 64, 0x80); });
  if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide))
    renderer->backgroundLink = project.StorePicture(u"grey.png", grey);

  if (kind == "lying-mp3") {
    // 7.9 s of tone a copy: 3965 copies are 8.7 hours.
    const auto tone =
        sound_bytes::Mp3Frames(sound_bytes::SourceFile("tests/player/sound/data/tone_7_9s.mp3"));
    AddMp3(slide, "lying.mp3", sound_bytes::Mp3WithStatedFrames(tone, "Xing", 100, 3965));
  } else if (kind == "twelve-mp3") {
    // 25.3 s of music a copy: 28 copies are 708 s, which the Info header states truly.
    const auto music =
        sound_bytes::Mp3Frames(sound_bytes::SourceFile("assets/demo/demo_music.mp3"));
    const auto bytes =
        sound_bytes::Mp3WithStatedFrames(music, "Info", uint32_t(music.size() * 28), 28);
    for (int i = 0; i < 12; ++i)
      AddMp3(slide, "music" + std::to_string(i) + ".mp3", bytes);
  } else {
    using namespace wave_bytes;
    auto wav = std::make_unique<DS_WAV_Constructor>();
    std::vector<uint8_t> samples(8000 * 760);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = uint8_t(128 + 40 * ((i / 20) % 2));
    wav->link = project.StorePicture(
        u"low-rate.wav", Riff({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", samples)}));
    slide.savedObjects.push_back(std::move(wav));
  }
  const size_t bytes = project.WriteFile(argv[1]);
  if (bytes == 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  std::printf("%s: %s, %zu bytes\n", argv[1], kind.c_str(), bytes);
  return 0;
}
