// What the files of a show cost the Release player while it plays, as a user starts it
// (player_process.h: its own process on an X display of 640 x 480; the goals are set for one core
// with one rasteriser thread, LP_NUM_THREADS=1 under taskset -c N), against the demo measured in
// the same run and, with --before=PATH, the player of an earlier commit on the same projects:
// - outside pictures: 16 slides of 1 s, each a few drifting copies of a leaf whose picture is an
//   outside 4096 x 4096 PNG of its own (a record that names the file and carries no bytes).
//   Goals: a peak within the demo's + 300 MiB, no frame over 100 ms.
// - module pictures: 40 slides of 0.3 s, each on a 100 MiB picture of a module of its own (a PNG
//   of 5,120 x 5,120 pixels, stored), which change faster than the pictures decode. Goal: no
//   frame over 100 ms.
// - meshes: 30 slides of 0.5 s, each a drifting copy of its own 16 MiB .x (65,000 vertices,
//   750,000 faces). Each frame is seen through the swap clock (each slide has a background of its
//   own colour; a frame shows a model where its pixels are grey), each .x reader through /proc
//   (the file it reads, its processor time until it ends). A reading cut short (its slide went, or
//   would have before it ended) is one that used less than 80 % of the processor time a whole
//   reading of the file takes (whole_reading_cpu_s, the reader run alone on it, the least with
//   and without large pages, as the player's start may choose either). Goal: the
//   processor time of the readings cut short, which no model shows, at most 10 % of the readers'
//   time; drawn_first_frame, drawn_later and not_drawn count the slides' showings by what their
//   frames show of the model (one copy of 750,000 faces: a frame that draws it is slow).
// - 100 slides: the demo's objects, each alone on a slide of 1 s, each of the demo's 96 kinds
//   first, those that hold a count of copies at the largest the player makes (131,072), played
//   125 s: through the show and back to its first, light, slides. Goals: a peak within the demo's
//   + 300 MiB, and the least memory of the last 10 s within the demo's + 300 MiB too (what the
//   heavy slides took is given back).
// - endings: SIGTERM at five moments of two plain slides, while pictures decode (the outside
//   pictures' show), while meshes are read (the meshes' show) and while sounds load (eight WAVE
//   sounds of 582 s on the first slide): the time from the signal to the player's end. Goal:
//   within 100 ms.
// longest_frame_ms is the longest time between two frames after the first, frames_over_100ms how
// many took longer than 100 ms, the show's waits for a slide's files aside (gaps in which the
// drawing thread, seen through /proc every 10 ms, ran for 100 ms at most and never stood still
// for longer); longest_gap_ms includes the waits; peak_MiB the player's peak resident size,
// end_MiB its least resident size in the last 10 s of the play. A goal missed by this build's
// player labels the run, is named on stderr at the end and ends the program with exit code 1.
//
// - whole slides (whole/<case>/<quiet|busy>/<player>): shows whose slides name large files, each
//   played on the benchmark's core alone (quiet) and beside six busy processes pinned to it
//   (busy): the first slide of a 4,000 x 3,000 JPEG background, two 4,096 x 4,096 PNGs and a
//   model of 130,000 faces in 8 copies; six 3 s slides of outside 8,192 x 8,192 pictures (three
//   PNG, three JPEG); a 6,000 x 4,000 JPEG and a 16,384 x 4,096 PNG, each on a 3 s slide; 60
//   slides of 0.2 s sharing the six 8,192 x 8,192 pictures; jumps (clicks on a link) while those
//   are decoded; a model whose picture is an outside 8,192 x 8,192 JPEG; meshes of 8, 32, 128 and
//   300 MiB on slides of 2, 5, 10 and 60 s; a 32 MiB mesh on a 14 s slide after one of 1 s. Each
//   slide is on a grey of its own and each picture and model of a hue of its own, so that the
//   frames tell which slide shows and which of its files are on screen (whole_slides.h).
//   share_mean and share_least: the share of a slide's time, after its first frame, with all its
//   files on screen (goal: 1 on a quiet core); whole_first: the slides shown whole from their
//   first frame, of `showings`; first_whole_s: when the first slide with files was first whole,
//   from the start; waits_s and longest_wait_s: the time between slides past their fades;
//   longest_gap_ms and gap_drawing_ms: the longest time between two frames and the drawing thread's
//   processor time in it; most_drawing_ms: the most processor time the drawing thread took between
//   two frames, those a slide waited between aside (it draws none then, and its drawing thread
//   moves frames without drawing them); median_drawing_ms: the median of those;
//   drawing_over_goal_ms: the most the drawing thread's time in a frame outside the GL's draw
//   calls passed 100 ms or 1.5 times what it takes on its slide (the median of its frames),
//   whichever is more (goal: 0: the player's own work in a frame stays within 100 ms; the draw
//   calls are drawing what the slide shows, and cost more while a large model is on screen);
//   busy_ratio: first_whole_s beside the busy processes over that on the quiet core (goal: 5).
//
//   LP_NUM_THREADS=1 taskset -c 3 show_files_bench [--before=PATH] [--player=PATH]
//       [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo_variants.h"
#include "mesh_slides.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "objects/text3d/ds_text_link.h"
#include "platform/audio/wave_bytes.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/gfx_image/library_pictures.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/process_state.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/sound/ds_wav_constructor.h"
#include "player/support/pe_module_writer.h"
#include "player_bench_main.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/project_builder.h"
#include "whole_slides.h"
// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include "bench/x_window_events.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPeakAboveDemoGoalMiB = 300, kFrameGoalSeconds = 0.1, kEndingGoalSeconds = 0.1;
constexpr double kUnshownShareGoal = 0.1;

std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
fs::path folder;
std::vector<std::string> failures;
std::map<std::string, double> demoPeakMiB;  // by player

// ---- projects ----

// The background colour (0xRRGGBB) of slide `index` of `count`: hues around the circle, none grey.
uint32_t BackgroundOf(int index, int count) {
  const double hue = 6.0 * index / count;
  const int sector = int(hue) % 6;
  const double f = hue - std::floor(hue);
  const int high = 160, low = 40, rise = low + int((high - low) * f), fall = high - (rise - low);
  const int rgb[6][3] = {{high, rise, low}, {fall, high, low}, {low, high, rise},
                         {low, fall, high}, {rise, low, high}, {high, low, fall}};
  return uint32_t(rgb[sector][0]) << 16 | uint32_t(rgb[sector][1]) << 8 | uint32_t(rgb[sector][2]);
}

// A slide on a background of its own colour, the `index`th of `count` around the circle of hues.
DS_SlideContainer& AddColouredSlide(ProjectBuilder& project, int index, int count, float fade,
                                    float hold) {
  return AddColouredSlide(project, index, BackgroundOf(index, count), fade, hold);
}

// `count` names of one file: the first written by `write`, the others hard links to it, so that
// the player reads each as a file of its own.
std::vector<fs::path> FileTimes(const std::string& name, const std::string& extension, int count,
                                const std::function<void(const fs::path&)>& write) {
  std::vector<fs::path> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(folder / (name + std::to_string(i) + extension));
    if (i == 0) {
      write(files.front());
    } else {
      fs::create_hard_link(files.front(), files.back());
    }
  }
  return files;
}

// A PNG of `side` x `side` pixels of a photo's detail (gradients under a little noise), at zlib's
// `level` of compression (0: stored, a byte a sample).
void WriteNoisyPng(const fs::path& file, int side, int channels, int level) {
  const std::vector<uint8_t> png = gfx_image_test::WritePng(
      {side, side, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 8, false, level},
      [side, channels](int y, uint8_t* row) {
        uint32_t noise = uint32_t(y) * 2654435761u + 1;
        for (int x = 0; x < side; ++x) {
          noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
          uint8_t* pixel = row + size_t(x) * channels;
          pixel[0] = uint8_t(x / 16 + (noise & 7));
          pixel[1] = uint8_t(y / 16 + ((noise >> 3) & 7));
          pixel[2] = uint8_t((x + y) / 32 + ((noise >> 6) & 7));
          if (channels == 4) pixel[3] = 0xFF;
        }
      });
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

fs::path OutsidePictures() {
  const fs::path leaf = folder / "leaf.x";
  WriteLeaf(leaf);
  const std::vector<fs::path> pictures =
      FileTimes("large", ".png", 16, [](const fs::path& file) { WriteNoisyPng(file, 4096, 3, 6); });
  ProjectBuilder project;
  for (int i = 0; i < 16; ++i) {
    DS_SlideContainer& slide = AddColouredSlide(project, i, 16, 0.1f, 0.8f);
    ResourceDataRecord picture;
    picture.path = FromUtf8(pictures[size_t(i)].string());
    AddCopies(slide, leaf, std::move(picture));
  }
  const fs::path file = folder / "outside_pictures.prj";
  project.WriteFile(file);
  return file;
}

fs::path ModulePictures() {
  // 5,120 x 5,120 pixels of four bytes, stored: 100 MiB, scaled down to 4,096 x 4,096.
  const fs::path picture = folder / "module_picture.png";
  WriteNoisyPng(picture, 5120, 4, 0);
  const std::optional<std::vector<uint8_t>> bytes = sys::ReadWholeFile(picture);
  const std::vector<fs::path> modules = FileTimes("module", ".dll", 40, [&](const fs::path& file) {
    PeModuleWriter().Add({u"DDS", 0}, 1, bytes.value_or(std::vector<uint8_t>())).WriteTo(file);
  });
  fs::remove(picture);
  ProjectBuilder project;
  for (int i = 0; i < 40; ++i) {
    DS_SlideContainer& slide = project.AddSlide(0.05f, 0.2f, 0.05f);
    if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide))
      renderer->backgroundLink = DS_ImageFileLink(FromUtf8(modules[size_t(i)].string()), 1);
  }
  const fs::path file = folder / "module_pictures.prj";
  project.WriteFile(file);
  return file;
}

constexpr int kMeshSlides = 30;

std::vector<fs::path> meshFiles;

fs::path Meshes() {
  meshFiles = FileTimes("mesh", ".x", kMeshSlides,
                        [](const fs::path& file) { WriteGridMesh(file, 750000); });
  ProjectBuilder project;
  for (int i = 0; i < kMeshSlides; ++i)
    AddCopies(AddColouredSlide(project, i, kMeshSlides, 0.1f, 0.3f), meshFiles[size_t(i)],
              WhitePicture(), 1);
  const fs::path file = folder / "meshes.prj";
  project.WriteFile(file);
  return file;
}

// 100 slides of 1 s, each of one object of the demo on its renderer (the first of each of the
// demo's kinds, then the next objects of the demo), those that hold a count of copies at the
// largest the player makes.
fs::path HundredSlides() {
  const std::vector<uint8_t> bytes = WriteDemoVariant([](DS_SlideShow_Light& root) {
    struct Object {
      std::unique_ptr<DS_ABObj_Constructor> description;
      DS_SafePtr<DS_2D_Light> renderer;
    };
    std::vector<Object> firsts, others;
    std::set<std::string> kinds;
    for (const DS_SafePtr<DS_SlideContainer>& demo : root.slides) {
      if (!demo) continue;
      for (std::unique_ptr<DS_ABObj_Constructor>& object : demo->savedObjects) {
        if (!object) continue;
        (kinds.insert(KindOf(*object)).second ? firsts : others)
            .push_back({std::move(object), demo->renderer});
      }
    }
    for (Object& other : others)
      firsts.push_back(std::move(other));
    std::vector<DS_SafePtr<DS_SlideContainer>> slides;
    for (Object& object : firsts) {
      if (slides.size() == 100) break;
      (void)RaiseToTheLargestCount(*object.description);
      DS_SafePtr<DS_SlideContainer> slide(std::make_unique<DS_SlideContainer>());
      slide->renderer = object.renderer;
      slide->fadeIn.RawValue() = 0.1f;
      slide->hold.RawValue() = 0.8f;
      slide->fadeOut.RawValue() = 0.1f;
      slide->savedObjects.push_back(std::move(object.description));
      slides.push_back(std::move(slide));
    }
    root.slides = std::move(slides);
  });
  const fs::path file = folder / "hundred_slides.prj";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

// Eight WAVE sounds of 582 s of 8 kHz 8-bit mono (98 MiB each decoded for the device) on the
// first of two slides of 3 s.
fs::path Sounds() {
  using namespace wave_bytes;
  std::vector<uint8_t> samples(size_t(8000 * 582));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = uint8_t(128 + 40 * ((i / 20) % 2));
  const std::vector<uint8_t> wave =
      Riff({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", samples)});
  ProjectBuilder project;
  for (int s = 0; s < 2; ++s) {
    DS_SlideContainer& slide = AddColouredSlide(project, s, 2, 0.5f, 2.0f);
    if (s > 0) continue;
    for (int i = 0; i < 8; ++i) {
      auto sound = std::make_unique<DS_WAV_Constructor>();
      sound->link = project.StorePicture(u"sound" + FromUtf8(std::to_string(i)) + u".wav", wave);
      slide.savedObjects.push_back(std::move(sound));
    }
  }
  const fs::path file = folder / "sounds.prj";
  project.WriteFile(file);
  return file;
}

// Two plain slides of 3 s, for the time an ending takes with nothing to read.
fs::path PlainSlides() {
  ProjectBuilder project;
  for (int s = 0; s < 2; ++s)
    AddColouredSlide(project, s, 2, 0.5f, 2.0f);
  const fs::path file = folder / "plain.prj";
  project.WriteFile(file);
  return file;
}

// ---- shows of whole slides ----

// The grey level of slide `index`'s background: one of its own for each of up to 60 slides.
int LevelOf(int index) {
  return 40 + 3 * index;
}

// A slide on a grey background of LevelOf(index).
DS_SlideContainer& AddGreySlide(ProjectBuilder& project, int index, float fade, float hold) {
  return AddColouredSlide(project, index, uint32_t(LevelOf(index)) * 0x010101u, fade, hold);
}

// The colour of the files of hue `hue` (0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta).
std::array<int, 3> HueColour(int hue) {
  static constexpr std::array<std::array<int, 3>, 6> kColours = {{{220, 50, 50},
                                                                  {210, 200, 40},
                                                                  {50, 200, 60},
                                                                  {40, 190, 200},
                                                                  {60, 70, 220},
                                                                  {200, 50, 200}}};
  return kColours[size_t(hue) % 6];
}

// A row of a photo's detail in hue `hue`: its brightness changes along the picture and under a
// little noise, its hue stays.
void HueRow(int hue, int width, int y, uint8_t* row) {
  const std::array<int, 3> colour = HueColour(hue);
  uint32_t noise = uint32_t(y) * 2654435761u + uint32_t(hue) + 1;
  for (int x = 0; x < width; ++x) {
    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
    const int light = 160 + (x / 64 + y / 64) % 64 + int(noise & 31);
    for (int c = 0; c < 3; ++c)
      row[size_t(x) * 3 + size_t(c)] = uint8_t(std::min(255, colour[size_t(c)] * light / 255));
  }
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A width x height picture file of hue `hue`, PNG (zlib's level 6) or JPEG (quality 90), once.
fs::path HuePicture(const std::string& name, int width, int height, int hue, bool png) {
  const fs::path file = folder / (name + (png ? ".png" : ".jpg"));
  if (fs::exists(file)) return file;
  const auto fill = [hue, width](int y, uint8_t* row) { HueRow(hue, width, y, row); };
  WriteBytes(file,
             png ? gfx_image_test::WritePng({width, height, PNG_COLOR_TYPE_RGB, 8, false, 6}, fill)
                 : gfx_image_test::WriteJpeg(width, height, {.quality = 90}, fill));
  return file;
}

// The six 8,192 x 8,192 pictures: three PNG, three JPEG, of hues 0 to 5. Named apart from the
// outside pictures' noisy large<i>.png, which HuePicture would otherwise take for them.
fs::path LargePicture(int index) {
  return HuePicture("hue_large" + std::to_string(index), 8192, 8192, index, index < 3);
}

// A record that names the outside picture file `file`, carrying nothing.
ResourceDataRecord OutsidePicture(const fs::path& file) {
  ResourceDataRecord picture;
  picture.path = FromUtf8(file.string());
  return picture;
}

// A small picture of hue `hue` the project carries, for a model's copies.
ResourceDataRecord HueModelPicture(int hue) {
  const std::array<int, 3> c = HueColour(hue);
  const uint32_t argb = 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
  ResourceDataRecord picture;
  picture.path = u"hue" + FromUtf8(std::to_string(hue)) + u".dds";
  picture.bytes = DdsPicture(4, 4, [argb](uint32_t, uint32_t) { return argb; });
  return picture;
}

// A .x of `mib` MiB (WriteGridMesh: about 22 bytes a face), once.
fs::path MeshOf(int mib) {
  const fs::path file = folder / ("mesh_" + std::to_string(mib) + "MiB.x");
  if (!fs::exists(file)) WriteGridMesh(file, int(double(mib) * (1 << 20) / 22.4));
  return file;
}

// A model of 130,000 faces.
fs::path Model130k() {
  const fs::path file = folder / "model_130k.x";
  if (!fs::exists(file)) WriteGridMesh(file, 130000);
  return file;
}

// Leaves drifting on a slide: enough that some are always on screen.
constexpr unsigned kLeaves = 12;

// Gives the drifting copies on `slide` the size `size`, in its background's pixels.
void SizeCopies(DS_SlideContainer& slide, unsigned size) {
  for (const auto& object : slide.savedObjects)
    if (auto* copies = dynamic_cast<DS_3D_in_2D_array_Constructor*>(object.get()))
      copies->drift.size.SetValue(size);
}

fs::path Leaf() {
  const fs::path file = folder / "leaf.x";
  if (!fs::exists(file)) WriteLeaf(file);
  return file;
}

// A show written by `write` and its plan, as a case plays it.
struct WholeShow {
  ShowPlan plan;
  fs::path file;
};

// Adds a grey slide to `project` and its place to `plan`, the files of `hues` on it.
DS_SlideContainer& PlanSlide(ProjectBuilder& project, ShowPlan& plan, float fade, float hold,
                             std::vector<int> hues) {
  const int index = int(plan.slides.size());
  plan.slides.push_back({LevelOf(index), std::move(hues), fade, fade});
  return AddGreySlide(project, index, fade, hold);
}

WholeShow Finish(ProjectBuilder& project, ShowPlan plan, const std::string& name) {
  // On the 8 x 8 grey backgrounds, copies of a third of the window's height.
  for (size_t i = 0; i < plan.slides.size(); ++i)
    if (plan.slides[i].level >= 0) SizeCopies(*project.Root().slides[i], 3);
  const fs::path file = folder / (name + ".prj");
  project.WriteFile(file);
  return {std::move(plan), file};
}

// The first slide: a 4,000 x 3,000 JPEG background the project stores, two outside 4,096 x 4,096
// PNGs on drifting leaves and a model of 130,000 faces in 8 copies; then a plain slide.
WholeShow FirstSlide() {
  ProjectBuilder project;
  ShowPlan plan;
  DS_SlideContainer& first = project.AddSlide(0.5f, 4.0f, 0.5f);
  plan.slides.push_back({-1, {0, 2, 3, 4}, 0.5, 0.5});
  std::vector<uint8_t> photo;
  {
    const fs::path jpeg = HuePicture("photo", 4000, 3000, 0, false);
    photo = sys::ReadWholeFile(jpeg).value_or(std::vector<uint8_t>());
  }
  ProjectBuilder::RendererOf(first)->backgroundLink = project.StorePicture(u"photo.jpg", photo);
  for (const int hue : {2, 3})
    AddCopies(first, Leaf(),
              OutsidePicture(HuePicture("png" + std::to_string(hue), 4096, 4096, hue, true)),
              kLeaves);
  AddCopies(first, Model130k(), HueModelPicture(4), 8);
  // The copies' size is in the background's pixels: a third of its height, as on the grey ones.
  SizeCopies(first, 1000);
  PlanSlide(project, plan, 0.5f, 2.0f, {});
  return Finish(project, std::move(plan), "first_slide");
}

// Six 3 s slides, each of drifting leaves whose picture is one of the six large pictures.
WholeShow LargePictures() {
  ProjectBuilder project;
  ShowPlan plan;
  for (int i = 0; i < 6; ++i)
    AddCopies(PlanSlide(project, plan, 0.25f, 2.5f, {i}), Leaf(), OutsidePicture(LargePicture(i)),
              kLeaves);
  return Finish(project, std::move(plan), "large_pictures");
}

// A plain 3 s slide, then one of drifting leaves whose picture is `picture`, of hue `hue`.
WholeShow OnePicture(const fs::path& picture, int hue, const std::string& name) {
  ProjectBuilder project;
  ShowPlan plan;
  PlanSlide(project, plan, 0.25f, 2.5f, {});
  AddCopies(PlanSlide(project, plan, 0.25f, 2.5f, {hue}), Leaf(), OutsidePicture(picture), kLeaves);
  return Finish(project, std::move(plan), name);
}

// 60 slides of 0.2 s, slide i on the large picture i % 6.
WholeShow SixtyShortSlides() {
  ProjectBuilder project;
  ShowPlan plan;
  for (int i = 0; i < 60; ++i)
    AddCopies(PlanSlide(project, plan, 0.05f, 0.1f, {i % 6}), Leaf(),
              OutsidePicture(LargePicture(i % 6)), kLeaves);
  return Finish(project, std::move(plan), "sixty_short_slides");
}

// Six slides of 4.5 s on the large pictures, each with a link at kLinkPoint to the slide three on.
WholeShow JumpsAmongPictures() {
  ProjectBuilder project;
  ShowPlan plan;
  for (int i = 0; i < 6; ++i) {
    DS_SlideContainer& slide = PlanSlide(project, plan, 0.25f, 4.0f, {i});
    AddCopies(slide, Leaf(), OutsidePicture(LargePicture(i)), kLeaves);
    // The background's 8 x 8 picture fills the 640 x 480 window: its corner square of 2 x 2 is
    // the 160 x 120 pixels about kLinkPoint.
    auto link = std::make_unique<DS_TextLink>();
    link->targetSlide.SetValue(unsigned((i + 3) % 6));
    link->corners.SetRect(2, 2, D3DXVECTOR3(1, 1, 0));
    slide.savedObjects.push_back(std::move(link));
  }
  return Finish(project, std::move(plan), "jumps");
}

// A plain 2 s slide, then four copies of a model of 130,000 faces whose picture is the large
// JPEG of hue 5.
WholeShow ModelWithOutsidePicture() {
  ProjectBuilder project;
  ShowPlan plan;
  PlanSlide(project, plan, 0.25f, 1.5f, {});
  AddCopies(PlanSlide(project, plan, 0.25f, 2.5f, {5}), Model130k(),
            OutsidePicture(LargePicture(5)), 4);
  return Finish(project, std::move(plan), "model_outside_picture");
}

// Meshes of 8, 32, 128 and 300 MiB on slides of 2, 5, 10 and 60 s.
WholeShow Meshes4() {
  ProjectBuilder project;
  ShowPlan plan;
  const std::pair<int, float> meshes[] = {{8, 2}, {32, 5}, {128, 10}, {300, 60}};
  for (int i = 0; i < 4; ++i)
    AddCopies(PlanSlide(project, plan, 0.25f, meshes[i].second - 0.5f, {i}),
              MeshOf(meshes[i].first), HueModelPicture(i), 1);
  return Finish(project, std::move(plan), "meshes_4");
}

// A plain 1 s slide, then a 32 MiB mesh on a 14 s slide.
WholeShow MeshAfterAShortSlide() {
  ProjectBuilder project;
  ShowPlan plan;
  PlanSlide(project, plan, 0.25f, 0.5f, {});
  AddCopies(PlanSlide(project, plan, 0.25f, 13.5f, {1}), MeshOf(32), HueModelPicture(1), 1);
  return Finish(project, std::move(plan), "mesh_after_short_slide");
}

// The demo's slides 26 to 30, each held 2 s, for the frames about the change into slide 28.
WholeShow DemoAboutSlide28() {
  const std::vector<uint8_t> bytes = WriteDemoVariant([](DS_SlideShow_Light& root) {
    std::vector<DS_SafePtr<DS_SlideContainer>> kept(root.slides.begin() + 26,
                                                    root.slides.begin() + 31);
    for (const auto& slide : kept)
      if (slide) slide->hold.RawValue() = 2.0f;
    root.slides = std::move(kept);
  });
  const fs::path file = folder / "demo_about_28.prj";
  WriteBytes(file, bytes);
  // No slide of the demo is on a grey of its own: the frames tell only their times.
  return {{}, file};
}

// ---- watching the player ----

struct Frame {
  double at = 0;        // seconds from the player's start
  uint32_t background;  // its commonest colour that is no grey
  int modelPixels = 0;  // its grey pixels (of a sample)
};

struct Reading {
  std::string file;
  double start = 0, last = 0;  // seconds from the player's start: first and last seen
  double processor = 0;        // the reader's processor seconds when last seen
};

// The player's drawing thread as the kernel counts it, seen at `at` (seconds from the start).
struct DrawingSample {
  double at = 0;
  double running = 0;  // processor seconds until then
};

struct Watched {
  std::vector<Frame> frames;
  std::vector<HueFrame> hueFrames;  // with WatchOptions::hues
  std::map<pid_t, Reading> readings;
  std::vector<std::pair<double, long>> resident;  // (seconds, KiB)
  std::vector<DrawingSample> drawing;             // every 10 ms
  long peakKiB = 0;
  std::optional<double> ending;  // seconds from the signal to the end

  // The longest time between two frames, the show's waits for its files included.
  double LongestGap() const {
    double longest = 0;
    for (size_t i = 2; i < frames.size(); ++i)
      longest = std::max(longest, frames[i].at - frames[i - 1].at);
    return longest;
  }
  // The time between frames `i` - 1 and `i` that the player's drawing thread kept the next frame
  // from the screen: the whole gap, unless the show waited for its files in it. While it waits,
  // the drawing thread draws nothing and sleeps between its turns, writing a piece of a picture in
  // some (and the work beside it need not yield to it then); in a gap of its own making it runs,
  // or is held still (a lock).
  double OwnGap(size_t i) const {
    const double from = frames[i - 1].at, to = frames[i].at;
    // The samples about the gap: the last before it to the first after it.
    size_t first = 0, last = 0;
    for (size_t k = 0; k < drawing.size(); ++k) {
      if (drawing[k].at <= from) first = k;
      if (drawing[k].at >= to) {
        last = k;
        break;
      }
    }
    if (last <= first) return to - from;
    const DrawingSample &a = drawing[first], &b = drawing[last];
    double still = 0;
    for (size_t k = first + 1, since = first; k <= last; ++k) {
      if (drawing[k].running != drawing[since].running) since = k;
      still = std::max(still, drawing[k].at - drawing[since].at);
    }
    return std::min(to - from, std::max(b.running - a.running, still));
  }
  double LongestFrame() const {
    double longest = 0;
    for (size_t i = 2; i < frames.size(); ++i)
      longest = std::max(longest, OwnGap(i));
    return longest;
  }
  int FramesOver(double seconds) const {
    int over = 0;
    for (size_t i = 2; i < frames.size(); ++i)
      over += OwnGap(i) > seconds ? 1 : 0;
    return over;
  }
  // The least resident size from `from` seconds on, in MiB.
  double LeastResidentFrom(double from) const {
    std::optional<long> least;
    for (const auto& [at, kib] : resident)
      if (at >= from && (!least || kib < *least)) least = kib;
    return double(least.value_or(0)) / 1024;
  }
};

// The drawing (main) thread of `process` as the kernel counts it; nothing once it has gone.
std::optional<DrawingSample> DrawingThread(pid_t process, double now) {
  const std::string id = std::to_string(process);
  std::ifstream stat("/proc/" + id + "/task/" + id + "/schedstat");
  double running = 0;
  if (!(stat >> running)) return std::nullopt;
  return DrawingSample{now, running * 1e-9};
}

// The processor seconds of a process; nothing once it has gone.
std::optional<double> ProcessorSeconds(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double user = 0, system = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) user = std::atof(field.c_str());
    if (i == 15) {
      system = std::atof(field.c_str());
      break;
    }
  }
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

struct WatchOptions {
  double seconds = 10;                  // after the first frame
  bool pixels = false;                  // the frames' colours
  bool hues = false;                    // the frames' grey levels and hues (HueFrame)
  bool readers = false;                 // the .x readers
  std::optional<double> signalAfter{};  // SIGTERM this long after the first frame
  std::vector<double> clicks{};         // seconds after the first frame to click at kLinkPoint
  double firstFrameWait = 60;
};

// Where a show's links lie in a 640 x 480 window (JumpsAmongPictures).
constexpr int kLinkPoint[2] = {80, 60};

// Moves the pointer of the display the benchmark runs on to `x`, `y` of the player's window (its
// one top-level window that shows) and presses and releases its first button there.
void ClickInThePlayer(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, player = 0;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable && attributes.width >= 100)
        player = children[i];
    }
    XFree(children);
  }
  if (player != 0) {
    XWarpPointer(display, 0, player, 0, 0, 0, 0, x, y);
    XSync(display, False);
    for (const bool press : {true, false})
      SendButtonEvent(display, player, Button1, press, x, y);
    XFlush(display);
  }
  XCloseDisplay(display);
}

// Plays `project` on `program` as PlayInProcess does, watching what `options` asks; nothing when
// it showed no frame within a minute.
std::optional<Watched> Watch(const std::string& program, const fs::path& project,
                             const WatchOptions& options) {
  int swaps[2];
  if (pipe(swaps) != 0) return std::nullopt;
  const double start = MonotonicSeconds();
  if (options.hues) setenv("SWAP_CLOCK_PIXELS", "hues", 1);
  const pid_t child = StartPlayerProcess(program, project, swaps, options.pixels);
  unsetenv("SWAP_CLOCK_PIXELS");
  if (child < 0) return std::nullopt;
  Watched watched;
  double lastLook = 0;
  size_t clicked = 0;
  for (;;) {
    const double now = MonotonicSeconds() - start;
    const std::optional<double> first =
        !watched.frames.empty()      ? std::optional(watched.frames.front().at)
        : !watched.hueFrames.empty() ? std::optional(watched.hueFrames.front().at)
                                     : std::nullopt;
    const double end = first ? *first + options.seconds : options.firstFrameWait;
    if (now >= end) break;
    if (first && clicked < options.clicks.size() && now >= *first + options.clicks[clicked]) {
      ClickInThePlayer(kLinkPoint[0], kLinkPoint[1]);
      ++clicked;
    }
    if (options.signalAfter && !watched.frames.empty() &&
        now >= watched.frames.front().at + *options.signalAfter) {
      const double signalled = MonotonicSeconds();
      kill(child, SIGTERM);
      while (waitpid(child, nullptr, WNOHANG) == 0)
        usleep(200);
      watched.ending = MonotonicSeconds() - signalled;
      close(swaps[0]);
      return watched;
    }
    pollfd wait{swaps[0], POLLIN, 0};
    if (poll(&wait, 1, 2) > 0) {
      double swap[12] = {};
      const ssize_t size = ssize_t((options.hues ? 12 : options.pixels ? 4 : 2) * sizeof(double));
      if (read(swaps[0], swap, size_t(size)) != size) break;  // the player ended
      if (options.hues) {
        HueFrame frame{swap[0] - start, swap[1], swap[2], swap[10], int(swap[3]), {}};
        for (size_t h = 0; h < 6; ++h)
          frame.hues[h] = int(swap[4 + h]);
        watched.hueFrames.push_back(frame);
      } else {
        watched.frames.push_back({swap[0] - start, uint32_t(swap[2]), int(swap[3])});
      }
    }
    if (now - lastLook >= 0.01) {
      lastLook = now;
      const long kib = ResidentKiB(child);
      if (kib > 0) watched.resident.emplace_back(now, kib);
      if (const std::optional<DrawingSample> drawing = DrawingThread(child, now))
        watched.drawing.push_back(*drawing);
      if (options.readers) {
        for (const pid_t reader : ChildrenNamed(child, "scene_x_reader")) {
          const std::optional<double> processor = ProcessorSeconds(reader);
          if (!processor) continue;
          auto [at, added] = watched.readings.try_emplace(reader);
          if (added) {
            std::error_code error;
            at->second.file =
                fs::read_symlink("/proc/" + std::to_string(reader) + "/fd/0", error).string();
            at->second.start = now;
          }
          at->second.last = now;
          at->second.processor = *processor;
        }
      }
    }
  }
  watched.peakKiB = PeakKiB(child);
  kill(child, SIGTERM);
  close(swaps[0]);
  waitpid(child, nullptr, 0);
  if (watched.frames.empty() && watched.hueFrames.empty()) return std::nullopt;
  return watched;
}

// ---- the cases ----

void Missed(benchmark::State& state, const std::string& what, const std::string& which,
            const std::string& missed) {
  if (missed.empty() || which != "after") return;
  state.SetLabel("GOAL MISSED:" + missed);
  failures.push_back(what + ": goal missed:" + missed);
}

void Demo(benchmark::State& state, const std::string& which, const std::string& program) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, SCENE_DEMO_PROJECT, {.seconds = 10});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    demoPeakMiB[which] = double(run->peakKiB) / 1024;
    state.counters["peak_MiB"] = demoPeakMiB[which];
  }
}

// Reports the frames and the peak of a run; answers the goals missed.
std::string FramesAndPeak(benchmark::State& state, const std::string& which, const Watched& run,
                          bool frameGoal, bool peakGoal) {
  std::string missed;
  state.counters["longest_gap_ms"] = run.LongestGap() * 1e3;
  state.counters["longest_frame_ms"] = run.LongestFrame() * 1e3;
  state.counters["frames_over_100ms"] = run.FramesOver(kFrameGoalSeconds);
  state.counters["frames"] = double(run.frames.size());
  state.counters["peak_MiB"] = double(run.peakKiB) / 1024;
  if (frameGoal && run.FramesOver(kFrameGoalSeconds) > 0) missed += " frames";
  if (const auto demo = demoPeakMiB.find(which); demo != demoPeakMiB.end()) {
    const double above = double(run.peakKiB) / 1024 - demo->second;
    state.counters["peak_above_demo_MiB"] = above;
    if (peakGoal && above > kPeakAboveDemoGoalMiB) missed += " peak";
  }
  return missed;
}

void PlayedThrough(benchmark::State& state, const std::string& name, const std::string& which,
                   const std::string& program, const fs::path& project, double seconds,
                   bool peakGoal) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, project, {.seconds = seconds});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    Missed(state, name, which, FramesAndPeak(state, which, *run, true, peakGoal));
  }
}

void HundredSlidesCase(benchmark::State& state, const std::string& which,
                       const std::string& program, const fs::path& project) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, project, {.seconds = 125});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    // Its frames draw objects at their largest counts: they are as slow as the frame's budget
    // lets them be.
    std::string missed = FramesAndPeak(state, which, *run, false, true);
    // The show has come back to its first slides, light ones, by then.
    const double end = run->LeastResidentFrom(run->frames.front().at + 115);
    state.counters["end_MiB"] = end;
    if (const auto demo = demoPeakMiB.find(which); demo != demoPeakMiB.end()) {
      state.counters["end_above_demo_MiB"] = end - demo->second;
      if (end - demo->second > kPeakAboveDemoGoalMiB) missed += " end";
    }
    Missed(state, "100 slides", which, missed);
  }
}

// The processor seconds the .x reader beside `program` takes for all of `mesh` (the least of six
// readings), as the player runs it: the file on its standard input, its memory in large pages or
// not, as the player's start chose (a reading in small pages can take twice as long).
double WholeReading(const std::string& program, const fs::path& mesh) {
  const fs::path reader = fs::path(program).parent_path() / "scene_x_reader";
  double least = 0;
  for (int i = 0; i < 6; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      if (i % 2 == 1) setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
      const int input = open(mesh.c_str(), O_RDONLY);
      const int quiet = open("/dev/null", O_WRONLY);
      if (input < 0 || quiet < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(quiet, STDOUT_FILENO) < 0)
        _exit(127);
      setenv(gfx::xfile::kReaderParentVariable, std::to_string(getppid()).c_str(), 1);
      execl(reader.c_str(), reader.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    rusage usage{};
    int status = 0;
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return 0;
    const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (i == 0 || seconds < least) least = seconds;
  }
  return least;
}

void MeshesCase(benchmark::State& state, const std::string& which, const std::string& program,
                const fs::path& project) {
  for (auto _ : state) {
    const std::optional<Watched> run =
        Watch(program, project, {.seconds = 40, .pixels = true, .readers = true});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    // Each frame's slide by its background; -1 in a fade.
    const auto slideOf = [](const Frame& frame) {
      for (int i = 0; i < kMeshSlides; ++i) {
        const uint32_t want = BackgroundOf(i, kMeshSlides);
        int off = 0;
        for (int shift : {0, 8, 16})
          off = std::max(
              off, std::abs(int((frame.background >> shift) & 0xFF) - int((want >> shift) & 0xFF)));
        if (off <= 6) return i;
      }
      return -1;
    };
    // Each showing of a slide: its slide, its frames' span, drawn from its first frame, drawn.
    struct Showing {
      int slide;
      double from, to;
      bool first, drawn;
    };
    std::vector<Showing> showings;
    for (const Frame& frame : run->frames) {
      const int slide = slideOf(frame);
      if (slide < 0) continue;
      if (showings.empty() || showings.back().slide != slide)
        showings.push_back({slide, frame.at, frame.at, frame.modelPixels > 0, false});
      showings.back().to = frame.at;
      showings.back().drawn = showings.back().drawn || frame.modelPixels > 0;
    }
    // A reading cut short (by the show: its slide went, or would before it ended) used less of
    // the processor than a whole reading of its file; those the run's end cut short count not.
    const double whole = WholeReading(program, meshFiles.front());
    double readers = 0, unshown = 0;
    int readings = 0;
    for (const auto& [pid, reading] : run->readings) {
      if (reading.last > run->frames.front().at + 39.9) continue;
      ++readings;
      readers += reading.processor;
      if (reading.processor < 0.8 * whole) unshown += reading.processor;
    }
    int first = 0, later = 0, never = 0;
    for (const Showing& showing : showings)
      (showing.first ? first : showing.drawn ? later : never) += 1;
    state.counters["whole_reading_cpu_s"] = whole;
    state.counters["readings"] = readings;
    state.counters["readers_cpu_s"] = readers;
    state.counters["unshown_cpu_s"] = unshown;
    state.counters["unshown_share"] = readers > 0 ? unshown / readers : 0;
    state.counters["showings"] = double(showings.size());
    state.counters["drawn_first_frame"] = first;
    state.counters["drawn_later"] = later;
    state.counters["not_drawn"] = never;
    state.counters["longest_frame_ms"] = run->LongestFrame() * 1e3;
    std::string missed;
    if (readers > 0 && unshown > kUnshownShareGoal * readers) missed += " unshown";
    if (first == 0) missed += " none drawn";
    Missed(state, "meshes", which, missed);
  }
}

void EndingCase(benchmark::State& state, const std::string& name, const std::string& which,
                const std::string& program, const fs::path& project) {
  for (auto _ : state) {
    std::vector<double> endings;
    for (const double after : {0.15, 1.15, 1.6, 2.15, 3.4}) {
      const std::optional<Watched> run =
          Watch(program, project, {.seconds = 10, .signalAfter = after});
      if (!run || !run->ending) {
        state.SkipWithError("the player showed no frame");
        return;
      }
      endings.push_back(*run->ending);
    }
    std::sort(endings.begin(), endings.end());
    state.counters["ending_median_ms"] = endings[endings.size() / 2] * 1e3;
    state.counters["ending_longest_ms"] = endings.back() * 1e3;
    Missed(state, name, which, endings.back() > kEndingGoalSeconds ? " ending" : "");
  }
}

// Six processes that spin on the benchmark's processors while they live.
class BusyProcessors {
 public:
  explicit BusyProcessors(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;)
          __asm__ __volatile__("");
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~BusyProcessors() {
    for (const pid_t child : children_)
      kill(child, SIGKILL);
    for (const pid_t child : children_)
      waitpid(child, nullptr, 0);
  }
  BusyProcessors(const BusyProcessors&) = delete;
  BusyProcessors& operator=(const BusyProcessors&) = delete;

 private:
  std::vector<pid_t> children_;
};

// When each player showed each case's first slide whole on the quiet core, by case and player.
std::map<std::pair<std::string, std::string>, double> quietFirstWhole;

constexpr double kBusyRatioGoal = 5, kWholeShareGoal = 0.99;

// Plays a show of whole slides on `program`, beside six busy processes when `busy`.
void WholeCase(benchmark::State& state, const std::string& name, const std::string& which,
               const std::string& program, const std::function<WholeShow()>& write, double seconds,
               bool busy, std::vector<double> clicks = {}) {
  static std::map<std::string, WholeShow> written;
  if (!written.contains(name)) written.emplace(name, write());
  const WholeShow& show = written.at(name);
  for (auto _ : state) {
    std::optional<BusyProcessors> spinning;
    if (busy) spinning.emplace(6);
    const std::optional<Watched> run = Watch(program, show.file,
                                             {.seconds = busy ? 2 * seconds : seconds,
                                              .hues = true,
                                              .clicks = clicks,
                                              .firstFrameWait = 400});
    spinning.reset();
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    const Wholeness seen = SeeWholeness(run->hueFrames, show.plan, kFrameGoalSeconds);
    // WHOLE_FRAMES_DIR names a folder that keeps each run's frames, one line each.
    if (const char* keep = std::getenv("WHOLE_FRAMES_DIR")) {
      std::string file = name + "_" + (busy ? "busy" : "quiet") + "_" + which + ".txt";
      std::replace(file.begin(), file.end(), ' ', '_');
      std::ofstream out(fs::path(keep) / file);
      for (const HueFrame& f : run->hueFrames) {
        out << f.at << ' ' << f.processor << ' ' << f.drawing << ' ' << f.drawCalls << ' '
            << f.level;
        for (const int hue : f.hues)
          out << ' ' << hue;
        out << '\n';
      }
    }
    state.counters["frames"] = double(run->hueFrames.size());
    state.counters["showings"] = seen.showings;
    state.counters["whole_first"] = seen.wholeFromFirstFrame;
    state.counters["share_mean"] = seen.meanShare;
    state.counters["share_least"] = seen.leastShare;
    state.counters["waits_s"] = seen.waits;
    state.counters["longest_wait_s"] = seen.longestWait;
    state.counters["longest_gap_ms"] = seen.longestGap * 1e3;
    state.counters["gap_drawing_ms"] = seen.gapDrawing * 1e3;
    state.counters["most_drawing_ms"] = seen.mostDrawing * 1e3;
    state.counters["median_drawing_ms"] = seen.medianDrawing * 1e3;
    state.counters["peak_MiB"] = double(run->peakKiB) / 1024;
    std::string missed;
    if (const auto demo = demoPeakMiB.find(which); demo != demoPeakMiB.end()) {
      const double above = double(run->peakKiB) / 1024 - demo->second;
      state.counters["peak_above_demo_MiB"] = above;
      if (above > kPeakAboveDemoGoalMiB) missed += " peak";
    }
    state.counters["drawing_over_goal_ms"] = seen.drawingOverGoal * 1e3;
    if (seen.drawingOverGoal > 0) missed += " drawing";
    const double firstWhole = seen.firstWhole.value_or(-1);
    state.counters["first_whole_s"] = firstWhole;
    const auto key = std::make_pair(name, which);
    if (!busy) {
      quietFirstWhole[key] = firstWhole;
      if (seen.leastShare < kWholeShareGoal) missed += " share";
    } else if (const auto quiet = quietFirstWhole.find(key);
               quiet != quietFirstWhole.end() && quiet->second > 0 && firstWhole > 0) {
      const double ratio = firstWhole / quiet->second;
      state.counters["busy_ratio"] = ratio;
      if (ratio > kBusyRatioGoal) missed += " busy";
    }
    if (!seen.firstWhole && !show.plan.slides.empty()) missed += " never whole";
    Missed(state, "whole/" + name + (busy ? "/busy" : "/quiet"), which, missed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  double unusedSeconds = 1;
  int unusedRuns = 1;
  const auto made = StartPlayerBench(argc, argv, "show_files", unusedSeconds, unusedRuns,
                                     playerProgram, &beforeProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  // Each project is written when the first case that plays it runs.
  const auto once = [](fs::path (*write)()) {
    return [write, file = std::make_shared<std::optional<fs::path>>()] {
      if (!*file) *file = write();
      return **file;
    };
  };
  const auto outside = once(OutsidePictures), modules = once(ModulePictures), meshes = once(Meshes),
             hundred = once(HundredSlides), sounds = once(Sounds), plain = once(PlainSlides);

  std::vector<std::pair<std::string, std::string>> players{{"after", playerProgram}};
  if (!beforeProgram.empty()) players.insert(players.begin(), {"before", beforeProgram});
  const auto add = [](const std::string& name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  };
  for (const auto& [which, program] : players) {
    const std::string w = which, p = program;
    add("demo/" + w, [=](benchmark::State& s) { Demo(s, w, p); });
    add("outside pictures/" + w, [=](benchmark::State& s) {
      PlayedThrough(s, "outside pictures", w, p, outside(), 20, true);
    });
    add("module pictures/" + w, [=](benchmark::State& s) {
      PlayedThrough(s, "module pictures", w, p, modules(), 15, false);
    });
    add("meshes/" + w, [=](benchmark::State& s) { MeshesCase(s, w, p, meshes()); });
    add("100 slides/" + w, [=](benchmark::State& s) { HundredSlidesCase(s, w, p, hundred()); });
    add("ending of plain slides/" + w,
        [=](benchmark::State& s) { EndingCase(s, "ending of plain slides", w, p, plain()); });
    add("ending while pictures decode/" + w, [=](benchmark::State& s) {
      EndingCase(s, "ending while pictures decode", w, p, outside());
    });
    add("ending while meshes are read/" + w, [=](benchmark::State& s) {
      EndingCase(s, "ending while meshes are read", w, p, meshes());
    });
    add("ending while sounds load/" + w,
        [=](benchmark::State& s) { EndingCase(s, "ending while sounds load", w, p, sounds()); });
  }
  // The shows of whole slides, each on a quiet core and beside busy processes, the players
  // one after the other.
  struct Whole {
    std::string name;
    std::function<WholeShow()> write;
    double seconds;
    std::vector<double> clicks;
  };
  const std::vector<Whole> wholes = {
      {"first slide", FirstSlide, 8, {}},
      {"8192 pictures", LargePictures, 20, {}},
      {"24 MP JPEG",
       [] { return OnePicture(HuePicture("jpeg24", 6000, 4000, 1, false), 1, "jpeg24"); },
       8,
       {}},
      {"16384x4096 PNG",
       [] { return OnePicture(HuePicture("png16k", 16384, 4096, 2, true), 2, "png16k"); },
       8,
       {}},
      {"60 slides of 0.2 s", SixtyShortSlides, 15, {}},
      {"jumps", JumpsAmongPictures, 14, {2, 3, 4.5, 6, 8}},
      {"model with outside picture", ModelWithOutsidePicture, 8, {}},
      {"meshes of 8 to 300 MiB", Meshes4, 85, {}},
      {"32 MiB after 1 s", MeshAfterAShortSlide, 17, {}},
      {"demo slides 26 to 30", DemoAboutSlide28, 16, {}},
  };
  for (const Whole& whole : wholes) {
    for (const bool busy : {false, true}) {
      for (const auto& [which, program] : players) {
        const std::string w = which, p = program;
        add("whole/" + whole.name + (busy ? "/busy/" : "/quiet/") + w, [=](benchmark::State& s) {
          WholeCase(s, whole.name, w, p, whole.write, whole.seconds, busy, whole.clicks);
        });
      }
    }
  }
  return RunPlayerBench(folder, failures);
}
