#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bytes_read.h"
#include "platform/call_cost.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/mesh/child_reply.h"
#include "platform/gfx/mesh/x_inflate.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/gfx/triangle_summary.h"
#include "platform/gfx_mesh/mszip_x.h"
#include "platform/process_state.h"
#include "platform/res/unread_modules.h"
#include "platform/stderr_capture.h"
#include "platform/unopenable_files.h"
#include "player/document/asking_slide.h"
#include "player/render/mesh_geometry.h"
#include "player/resources/file_writes.h"
#include "player/resources/mesh_loading.h"
#include "player/resources/picture_store.h"
#include "player/resources/texture_cache.h"
#include "player/support/body_writer.h"
#include "player/support/document_fixture.h"
#include "player/support/pe_module_writer.h"

namespace document_test {
namespace {

// A unit square in the xy plane, two triangles, scaled by `size`.
std::vector<uint8_t> ScaledSquareX(float size = 1.0f) {
  const std::string s = std::to_string(size);
  const std::string text = "xof 0303txt 0032\nMesh Square {\n 4;\n 0.0;0.0;0.0;,\n 0.0;" + s +
                           ";0.0;,\n " + s + ";" + s + ";0.0;,\n " + s +
                           ";0.0;0.0;;\n 2;\n 3;0,1,2;,\n 3;0,2,3;;\n MeshTextureCoords {\n  4;\n"
                           "  0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;;\n }\n}\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The vertex buffer's contents.
std::vector<float> Floats(const MeshBuffers& mesh) {
  void* data = nullptr;
  gfx::VertexBufferDesc desc;
  EXPECT_EQ(mesh.vertexBuffer->GetDesc(&desc), gfx::kOk);
  EXPECT_EQ(mesh.vertexBuffer->Lock(0, 0, &data, 0), gfx::kOk);
  std::vector<float> out(desc.size / sizeof(float));
  std::memcpy(out.data(), data, desc.size);
  mesh.vertexBuffer->Unlock();
  return out;
}

// One triangle drawn `faces` times: about 10 bytes a face, a second of the reader's processor
// time for each half a million.
std::vector<uint8_t> RepeatedFacesX(int faces) {
  std::string text = "xof 0303txt 0032\nMesh faces {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n" +
                     std::to_string(faces) + ";\n";
  for (int i = 1; i < faces; ++i)
    text += "3;0,1,2;,\n";
  text += "3;0,1,2;;\n}\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The reader that runs once one does.
pid_t AwaitReader() {
  for (;;) {
    for (const pid_t reader : ChildrenNamed(getpid(), "scene_x_reader"))
      if (Runs(reader)) return reader;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The buffers of a read mesh; empty for none.
MeshBuffers Made(const std::optional<gfx::Mesh>& mesh, uint32_t stride = 32) {
  return mesh ? MakeMeshBuffers(*mesh, stride) : MeshBuffers();
}

// The buffers of a mesh read, made whole in one frame's writes: the tests' meshes are small.
MeshBuffers Whole(const MeshRequest& mesh) {
  EXPECT_TRUE(mesh->MakeBuffers());
  return mesh->Buffers();
}

class Meshes : public DocumentTest {
 protected:
  // The mesh the cache reads for `record`, once read.
  static MeshBuffers Asked(TextureCache& cache, const ResourceDataRecord& record) {
    const MeshRequest mesh = cache.LoadModelForLink(record, 32);
    cache.WaitForMeshes();
    EXPECT_TRUE(mesh->Read());
    return Whole(mesh);
  }

  InflatedMeshBudget budget_;
};

TEST_F(Meshes, LoadedWithNormalsIndicesAndBoundingSphere) {
  MeshBuffers mesh = Made(ReadMeshFromMemory(ScaledSquareX(), budget_));
  ASSERT_TRUE(mesh.vertexBuffer && mesh.indexBuffer);
  EXPECT_EQ(mesh.vertexCount, 4u);
  EXPECT_EQ(mesh.faceCount, 2u);
  EXPECT_FLOAT_EQ(mesh.center.x, 0.5f);
  EXPECT_FLOAT_EQ(mesh.center.y, 0.5f);
  EXPECT_NEAR(mesh.radius, std::sqrt(0.5f), 1e-5f);
  gfx::IndexBufferDesc indices;
  EXPECT_EQ(mesh.indexBuffer->GetDesc(&indices), gfx::kOk);
  EXPECT_EQ(indices.size, 12u) << "16-bit indices, three per face";
  const std::vector<float> v = Floats(mesh);
  ASSERT_EQ(v.size(), 4u * 8u) << "32 bytes a vertex";
  EXPECT_NEAR(std::abs(v[5]), 1.0f, 1e-5f) << "a computed normal along z";

  const MeshBuffers wide = Made(ReadMeshFromMemory(ScaledSquareX(), budget_), 40);
  const std::vector<float> w = Floats(wide);
  ASSERT_EQ(w.size(), 4u * 10u);
  EXPECT_EQ(w[8], 0.0f) << "bytes past a vertex are zero";
  EXPECT_EQ(w[10], v[8]);

  EXPECT_FALSE(ReadMeshFromMemory(std::vector<uint8_t>{'x', 'o', 'f'}, budget_));

  const MeshBuffers file =
      Made(ReadMeshFromFile(WriteFile("square.x", ScaledSquareX(2.0f)), budget_));
  EXPECT_NEAR(file.radius, std::sqrt(2.0f), 1e-5f);
}

TEST_F(Meshes, ModuleMeshesAreCachedByModuleAndId) {
  const std::string nameA = UniqueModuleName("meshes"), nameB = UniqueModuleName("meshes");
  PeModuleWriter().AddDds(68, ScaledSquareX(1.0f)).AddDds(69, {1, 2}).WriteTo(folder_ / nameA);
  PeModuleWriter().AddDds(68, ScaledSquareX(4.0f)).WriteTo(folder_ / nameB);
  const zkw_string a = FromUtf8((folder_ / nameA).string());
  const zkw_string b = FromUtf8((folder_ / nameB).string());
  TextureCache& cache = Doc().Cache();

  const MeshRequest held = cache.LoadModelForLink(Record(68, a), 32);
  const MeshBuffers first = Asked(cache, Record(68, a));
  ASSERT_TRUE(first.vertexBuffer);
  EXPECT_EQ(Asked(cache, Record(68, a)).vertexBuffer.Get(), first.vertexBuffer.Get());
  const MeshBuffers other = Asked(cache, Record(68, b));
  EXPECT_NEAR(other.radius, 4.0f * std::sqrt(0.5f), 1e-4f) << "another module's mesh 68";
  EXPECT_FALSE(Asked(cache, Record(69, a)).vertexBuffer);

  // A module that cannot be read: the stored bytes, read once while a holder lives, and again
  // once none does.
  const ResourceDataRecord stored = Record(68, u"glimres.dll", ScaledSquareX(2.0f));
  MeshRequest holder = cache.LoadModelForLink(stored, 32);
  const MeshBuffers once = Asked(cache, stored);
  ASSERT_TRUE(once.vertexBuffer);
  EXPECT_EQ(Asked(cache, stored).vertexBuffer.Get(), once.vertexBuffer.Get());
  holder.reset();
  EXPECT_NE(Asked(cache, stored).vertexBuffer.Get(), once.vertexBuffer.Get());
  const MeshBuffers fromFile =
      Asked(cache, Record(68, u"glimres.dll", {}, WriteFile("m.x", ScaledSquareX())));
  EXPECT_EQ(fromFile.faceCount, 2u);
}

// What prices a model's draws for the frame's budget, the summary of its triangles, is made where
// the mesh is read: its first draw is priced from it, and the drawing thread sums nothing.
TEST_F(Meshes, AModelsTrianglesAreSummedWhereItIsRead) {
  TextureCache& cache = Doc().Cache();
  const uint64_t summedHere = gfx::TriangleSummary::MadeOnThisThread();
  const MeshBuffers mesh = Asked(cache, Record(0, u"", RepeatedFacesX(64), u"c:\\faces.x"));
  ASSERT_TRUE(mesh.vertexBuffer && mesh.indexBuffer);
  ASSERT_EQ(mesh.faceCount, 64u);
  device_->SetFVF(gfx::kMeshFvf);
  device_->SetStreamSource(0, mesh.vertexBuffer.Get(), 0, 32);
  device_->SetIndices(mesh.indexBuffer.Get());
  const gfx::FrameDrawBudget::Frame frame;
  ASSERT_EQ(device_->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0, mesh.vertexCount,
                                          0, mesh.faceCount),
            gfx::kOk);
  EXPECT_EQ(gfx::FrameDrawBudget::ThisFrame().summed, 64u);
  EXPECT_EQ(gfx::TriangleSummary::MadeOnThisThread(), summedHere);
}

// A mesh stored in the project with its file's path (as drifting instances store theirs) is
// its bytes, whatever module and id the record names; a readable module without the mesh falls
// back on the record's bytes too.
TEST_F(Meshes, StoredFilesAreTheirBytes) {
  TextureCache& cache = Doc().Cache();
  const MeshBuffers stored = Asked(cache, Record(0, u"", ScaledSquareX(3.0f), u"c:\\leaf.x"));
  EXPECT_NEAR(stored.radius, 3.0f * std::sqrt(0.5f), 1e-4f);
  EXPECT_FALSE(Asked(cache, Record(0, u"", {1, 2, 3}, u"c:\\broken.x")).vertexBuffer);

  const std::string name = UniqueModuleName("meshes");
  PeModuleWriter().AddRcData(5, {1}).WriteTo(folder_ / name);
  const zkw_string module = FromUtf8((folder_ / name).string());
  EXPECT_FALSE(Asked(cache, Record(5, module)).vertexBuffer);
  EXPECT_EQ(Asked(cache, Record(5, module, ScaledSquareX())).faceCount, 2u);
}

// A mesh of a named module that is left out says why in one line, once however often it is
// asked for: the module cannot be read (and what is wrong with it), or it holds no mesh of the
// id. Bytes the project stores stand in without a line.
TEST_F(Meshes, AModuleMeshLeftOutSaysWhyOnce) {
  const std::string name = UniqueModuleName("meshes");
  PeModuleWriter().AddDds(68, ScaledSquareX()).WriteTo(folder_ / name);
  struct Case {
    zkw_string module;
    std::string why;
  };
  std::vector<Case> cases = {
      {FromUtf8((folder_ / name).string()), "its module holds no .x mesh of that id"}};
  for (const UnreadModule& m : MakeUnreadModules(folder_ / "unread"))
    cases.push_back({FromUtf8(m.path.string()), "its module is not read: " + m.why});
  TextureCache& cache = Doc().Cache();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.module));
    StderrCapture capture;
    EXPECT_FALSE(Asked(cache, Record(4321, c.module)).vertexBuffer);
    EXPECT_FALSE(Asked(cache, Record(4321, c.module)).vertexBuffer);
    EXPECT_TRUE(Asked(cache, Record(4322, c.module, ScaledSquareX())).vertexBuffer);
    EXPECT_EQ(capture.Take(), "Vornview: the .x mesh 4321 of " + ToUtf8(c.module) +
                                  " cannot be loaded: " + c.why + "\n");
  }
}

// With the library absent, the player's own meshes stand in for its butterfly and clock meshes
// (its "DDS" resources of those ids are pictures); other ids have no stand-in.
TEST_F(Meshes, TheLibraryMeshesHaveStandIns) {
  TextureCache& cache = Doc().Cache();
  for (uint32_t id : {68u, 69u, 70u}) {
    const MeshBuffers mesh = Asked(cache, Record(id, u"glimres.dll"));
    EXPECT_TRUE(mesh.vertexBuffer) << id;
  }
  EXPECT_FALSE(Asked(cache, Record(71, u"glimres.dll")).vertexBuffer);
  // Bytes stored for the library's mesh come first.
  EXPECT_EQ(Asked(cache, Record(68, u"glimres.dll", ScaledSquareX())).faceCount, 2u);
}

// 3 KB whose face count claims a billion: refused before the reader reserves anything, at once
// (it took the reader's whole time limit), with one line however many objects link it.
TEST_F(Meshes, AHugeCountIsRefusedCheaplyWithOneLine) {
  std::string text = "xof 0303txt 0032\nMesh huge {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1000000000;\n";
  while (text.size() < 3000)
    text += "3;0,1,2;,\n";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  StderrCapture capture;
  std::optional<gfx::Mesh> first, second;
  const CallCost cost = CostOf([&] {
    first = ReadMeshFromMemory(bytes, budget_);
    second = ReadMeshFromMemory(bytes, budget_);
  });
  const std::string said = capture.Take();
  EXPECT_FALSE(first || second);
  EXPECT_EQ(said.rfind("Vornview: a .x mesh cannot be loaded: line 7: the data claims "
                       "1000000000 faces",
                       0),
            0u)
      << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_LT(cost.seconds + cost.childSeconds, 2.0) << "processor seconds";
}

// A strip of `vertices` vertices of their own positions, each face of three neighbours.
std::vector<uint8_t> StripX(uint32_t vertices) {
  std::string text = "xof 0303txt 0032\nMesh strip {\n" + std::to_string(vertices) + ";\n";
  for (uint32_t v = 0; v < vertices; ++v)
    text += std::to_string(v) + (v % 2 ? ";1;0;" : ";0;0;") + (v + 1 < vertices ? ",\n" : ";\n");
  text += std::to_string(vertices - 2) + ";\n";
  for (uint32_t f = 0; f + 2 < vertices; ++f)
    text += "3;" + std::to_string(f) + "," + std::to_string(f + 1) + "," + std::to_string(f + 2) +
            (f + 3 < vertices ? ";,\n" : ";;\n");
  text += "}\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A mesh is drawn with 16-bit indices: one of 65,535 vertices loads, one of more is left out with
// one line that says how many it has.
TEST_F(Meshes, AMeshOfMoreVerticesThanItsIndicesReachIsLeftOutWithOneLine) {
  StderrCapture capture;
  const std::optional<gfx::Mesh> most = ReadMeshFromMemory(StripX(65535), budget_);
  const std::optional<gfx::Mesh> more = ReadMeshFromMemory(StripX(65536), budget_);
  ASSERT_TRUE(most);
  EXPECT_EQ(most->VertexCount(), 65535u);
  EXPECT_FALSE(more);
  EXPECT_EQ(capture.Take(),
            "Vornview: a .x mesh cannot be loaded: it has 65536 vertices, more than the 65535 the "
            "player draws of one mesh\n");
}

// Compressed meshes that inflate past their bound are left out with one line each, and what they
// inflated to is taken from their project's bound: four of them use it up, after which even a
// small one is left out. A new project has its bound whole again. The player counts what they
// inflate to only until a bound is passed: meshes that would inflate to 4 GiB each, 64 times the
// bound, cost it, the four and the small one after them, less processor time than counting
// 48 times the bound does (the first, read by the reader, is not counted), where counting all of
// them first would cost 256 times that, and it holds none of what they inflate to. A quiet
// machine takes about 6 counts. The call also copies the records' bytes into fresh pages, and on
// a busy machine page faults slow far more than counting does: 17 counts beside eight other test
// processes on eight processors.
TEST_F(Meshes, CompressedMeshesCannotInflatePastTheirOwnBoundNorAddUpPastTheirProjects) {
  const std::vector<uint8_t> plain = ScaledSquareX();
  const std::vector<uint8_t> square =
      mszip_x::CompressText(std::string(plain.begin(), plain.end()));
  const std::vector<uint8_t> bomb = mszip_x::SpacesAfterATriangle(size_t(4) << 30);
  // Counting to the bound, timed before and after the player's call: a machine busy with other
  // work slows a thread's processor time too, for a while, and the slower of the two is the one
  // nearer what the call met.
  const auto countToTheBound = [&bomb] {
    const double start = ThreadSeconds();
    EXPECT_GT(gfx::xfile::InflateX(bomb, gfx::xfile::kMaxInflatedMesh, nullptr).bytes,
              gfx::xfile::kMaxInflatedMesh);
    return ThreadSeconds() - start;
  };
  double counting = countToTheBound();
  const auto stored = [](const std::vector<uint8_t>& bytes, const char16_t* path) {
    return Record(0, u"", bytes, path);
  };
  std::vector<ResourceDataRecord> bombs;
  for (const char16_t* path : {u"c:\\bomb1.x", u"c:\\bomb2.x", u"c:\\bomb3.x", u"c:\\bomb4.x"})
    bombs.push_back(stored(bomb, path));
  const ResourceDataRecord first = stored(square, u"c:\\square.x");
  const ResourceDataRecord late = stored(square, u"c:\\late.x");
  StderrCapture capture;
  {
    TextureCache cache;
    EXPECT_EQ(Asked(cache, first).faceCount, 2u);
    const CallCost cost = CostOf([&] {
      for (const ResourceDataRecord& record : bombs)
        EXPECT_FALSE(Asked(cache, record).vertexBuffer);
      EXPECT_FALSE(Asked(cache, late).vertexBuffer);
    });
    counting = std::max(counting, countToTheBound());
    EXPECT_LT(cost.seconds, 48 * counting)
        << "processor seconds of the player, against " << counting << " for counting to the bound";
    EXPECT_LT(cost.residentMiB, 64) << "MiB the player took";
  }
  TextureCache nextProject;
  EXPECT_EQ(Asked(nextProject, first).faceCount, 2u);

  const std::string pastItsBound = gfx::xfile::PastInflateBound(bomb.size());
  const std::string pastTheProjects =
      "the compressed meshes of its project inflate to more than 256 MiB together, the bound "
      "for one project";
  std::string expected;
  for (const char* name : {"bomb1", "bomb2", "bomb3"})
    expected += "Vornview: the .x mesh \"c:\\\\" + std::string(name) +
                ".x\" cannot be loaded: " + pastItsBound + "\n";
  for (const char* name : {"bomb4", "late"})
    expected += "Vornview: the .x mesh \"c:\\\\" + std::string(name) +
                ".x\" cannot be loaded: " + pastTheProjects + "\n";
  EXPECT_EQ(capture.Take(), expected);
}

// A mesh file larger than the reader may hold (sparse: it takes no disk) is refused before the
// player reads it; so are such .x data that a project carries and left in its file, named by
// their stored path. Within the bound, those are read when the mesh loads.
TEST_F(Meshes, AFileLargerThanTheReaderCanHoldIsNotRead) {
  const zkw_string path = WriteFile("big.x", {'x', 'o', 'f', ' '});
  const std::filesystem::path file = folder_ / "big.x";
  std::filesystem::resize_file(file, gfx::xfile::kReaderAddressSpace + 1);
  ResourceDataRecord carried;
  carried.path = u"C:\\Meshes\\big.x";
  carried.region = FileRegion::WholeFile(file);
  StderrCapture capture;
  std::optional<gfx::Mesh> mesh, fromRecord;
  const CallCost cost = CostOf([&] {
    mesh = ReadMeshFromFile(path, budget_);
    fromRecord = ReadMeshFromRecord(carried, budget_);
  });
  EXPECT_FALSE(mesh || fromRecord);
  const std::string larger =
      " cannot be loaded: it is larger than 1 GiB, the bound of the .x reader's memory\n";
  EXPECT_EQ(capture.Take(), "Vornview: the .x mesh " + file.string() + larger +
                                "Vornview: the .x mesh \"C:\\\\Meshes\\\\big.x\"" + larger);
  EXPECT_LT(cost.residentMiB, 64) << "MiB the player took";
  EXPECT_LT(cost.seconds + cost.childSeconds, 1.0) << "processor seconds";

  WriteFile("square.x", ScaledSquareX());
  carried.region = FileRegion::WholeFile(folder_ / "square.x");
  EXPECT_EQ(Asked(Doc().Cache(), carried).faceCount, 2u);
}

// A mesh file that cannot be opened, or holds nothing, is left out with one line that names it and
// says why, however often it is asked for.
TEST_F(Meshes, AFileThatCannotBeOpenedSaysWhy) {
  std::vector<UnopenableFile> files = MakeUnopenableFiles(folder_, ".x");
  WriteFile("empty.x", {});
  files.push_back({"an empty file", folder_ / "empty.x", "the file is empty"});
  for (const UnopenableFile& file : files) {
    SCOPED_TRACE(file.what);
    StderrCapture capture;
    for (int i = 0; i < 2; ++i)
      EXPECT_FALSE(ReadMeshFromFile(FromUtf8(file.path.string()), budget_));
    EXPECT_EQ(capture.Take(), "Vornview: the .x mesh " + file.path.string() +
                                  " cannot be loaded: " + file.why + "\n");
  }
}

// A mesh is read off the device's thread, by the reader from where it lies: neither a file of
// its own nor data left in the project file is copied into the player.
TEST_F(Meshes, AMeshIsReadFromWhereItLies) {
  std::vector<uint8_t> padded = ScaledSquareX(2.0f);
  padded.resize(padded.size() + (size_t(16) << 20), ' ');
  const zkw_string path = WriteFile("padded.x", padded);
  std::vector<uint8_t> project(4096 + padded.size(), 0xAB);
  std::copy(padded.begin(), padded.end(), project.begin() + 4096);
  WriteFile("project.bin", project);
  ResourceDataRecord carried;
  carried.path = u"C:\\Meshes\\padded.x";
  carried.region = FileRegion(ReadOnlyFile::Open(folder_ / "project.bin"), 4096, padded.size());
  TextureCache cache;
  MeshRequest fromFile, fromProject;
  const CallCost cost = CostOf([&] {
    fromFile = cache.LoadModelForLink(Record(0, u"", {}, path), 32);
    fromProject = cache.LoadModelForLink(carried, 32);
    cache.WaitForMeshes();
  });
  EXPECT_LT(cost.residentMiB, 12) << "MiB the player took for two meshes of 16 MiB";
  for (const MeshRequest& mesh : {fromFile, fromProject}) {
    ASSERT_TRUE(mesh->Gave());
    EXPECT_NEAR(Whole(mesh).radius, std::sqrt(2.0f), 1e-5f);
  }
}

// A reading still in progress when its cache goes ends with it, its reader killed and reaped: a
// reader that waits for data this test holds back (using no processor time, its bound far away)
// would otherwise keep the cache's end waiting for its guard of standing still.
TEST_F(Meshes, AReadingInProgressEndsWithItsCache) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  std::string error;
  pid_t reader = -1;
  {
    MeshReading reading;
    const MeshRequest never = reading.Ask("", 32, [&] {
      return MeshSource{
          "the .x mesh never", {}, [&](ending::OwnChild& child) -> std::optional<gfx::Mesh> {
            gfx::Mesh mesh;
            if (gfx::Failed(gfx::LoadMeshFromXDescriptor(dup(fds[0]), 1000, &mesh, &error, &child)))
              return std::nullopt;
            return mesh;
          }};
    });
    reader = AwaitReader();
  }
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(error, gfx::xfile::kReaderCut) << "ended by something other than its cache's end";
  EXPECT_FALSE(Runs(reader)) << "the reader outlives its cache";
}

// The meshes of the slides after the near ones take what the pictures leave of the show's
// read-ahead budget, MeshReading::kAheadBytes at the most: however much more the budget leaves
// them, .x data of one byte more than that waits unread on the slide after the near ones.
TEST_F(Meshes, MeshesReadAheadTakeTheirBoundAtTheMost) {
  const char slideA = 'A', slideB = 'B', slideC = 'C';
  const zkw_string file = WriteFile("past_the_bound.x", {});
  std::filesystem::resize_file(folder_ / "past_the_bound.x", MeshReading::kAheadBytes + 1);
  const size_t plenty = 4 * MeshReading::kAheadBytes;
  const PictureStore::AheadBytesScope readAhead(plenty);
  TextureCache cache;
  cache.ShowSlides({&slideA, &slideB, &slideC});
  MeshRequest mesh;
  {
    const AskingSlide asking(&slideC);
    mesh = cache.LoadModelForLink(Record(0, u"", {}, file), 32);
  }
  ASSERT_TRUE(cache.WaitForMeshes());
  EXPECT_TRUE(cache.MeshesLeftOutAhead());
  EXPECT_FALSE(mesh->Read());
}

// A reading cut short, by its slide moving away or by the end of its cache, says nothing: the
// reader killed while it reads a valid mesh is no damaged data, whether it reads a file or bytes
// held in memory. A reading ended for its slide is read again when the slide comes back, and
// gives its mesh.
TEST_F(Meshes, AReadingCutShortSaysNothing) {
  const std::vector<uint8_t> faces = RepeatedFacesX(300000);
  const struct {
    const char* what;
    ResourceDataRecord record;
  } sources[] = {
      {"a file", Record(0, u"", {}, WriteFile("faces.x", faces))},
      {"bytes held in memory", Record(0, u"", faces)},
  };
  const char slideA = 'A', slideB = 'B';
  for (const auto& source : sources) {
    SCOPED_TRACE(source.what);
    StderrCapture capture;
    {
      TextureCache cache;
      cache.ShowSlides({&slideA});
      const MeshRequest mesh = cache.LoadModelForLink(source.record, 32);
      const pid_t first = AwaitReader();
      cache.ShowSlides({&slideB});
      cache.WaitForMeshes();
      EXPECT_FALSE(Runs(first));
      EXPECT_FALSE(mesh->Read());
      cache.ShowSlides({&slideA});
      cache.WaitForMeshes();
      EXPECT_EQ(Whole(mesh).faceCount, 300000u);
      TextureCache next;
      const MeshRequest cut = next.LoadModelForLink(source.record, 32);
      AwaitReader();
    }
    EXPECT_EQ(capture.Take(), "");
  }
}

// Many objects that name one source (one file, one stretch of the project file, the same bytes,
// one module's resource) share one reading, whatever else their records say; another source is
// another reading.
TEST_F(Meshes, OneSourceIsReadOnceWhoeverAsks) {
  const std::vector<uint8_t> square = ScaledSquareX();
  const zkw_string file = WriteFile("leaf.x", square);
  const zkw_string sameBytes = WriteFile("leaf2.x", square);
  std::vector<uint8_t> project(8192, ' ');
  std::copy(square.begin(), square.end(), project.begin() + 1024);
  std::copy(square.begin(), square.end(), project.begin() + 4096);
  WriteFile("project.bin", project);
  const auto opened = ReadOnlyFile::Open(folder_ / "project.bin");
  const auto carried = [&](uint64_t at, const char16_t* path) {
    ResourceDataRecord record = Record(0, u"", {}, path);
    record.region = FileRegion(opened, at, square.size());
    return record;
  };
  const std::string name = UniqueModuleName("meshes");
  PeModuleWriter().AddDds(68, square).AddDds(69, square).WriteTo(folder_ / name);
  const zkw_string module = FromUtf8((folder_ / name).string());
  struct Case {
    const char* what;
    ResourceDataRecord one, same, other;
  };
  const Case cases[] = {
      {"one outside file", Record(0, u"", {}, file), Record(7, u"x.dll", {}, file),
       Record(0, u"", {}, sameBytes)},
      {"one stretch of the project file", carried(1024, u"c:\\a.x"), carried(1024, u"c:\\b.x"),
       carried(4096, u"c:\\a.x")},
      {"the same bytes", Record(0, u"", square, u"c:\\a.x"), Record(0, u"", square, u"c:\\b.x"),
       Record(0, u"", ScaledSquareX(2.0f), u"c:\\a.x")},
      {"one module's resource", Record(68, module), Record(68, module), Record(69, module)},
  };
  TextureCache& cache = Doc().Cache();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MeshRequest> held{cache.LoadModelForLink(c.one, 32)};
    for (int i = 0; i < 9; ++i)
      held.push_back(cache.LoadModelForLink(i % 2 ? c.one : c.same, 32));
    const MeshRequest other = cache.LoadModelForLink(c.other, 32);
    cache.WaitForMeshes();
    for (const MeshRequest& mesh : held)
      EXPECT_EQ(mesh.get(), held[0].get());
    EXPECT_NE(other.get(), held[0].get());
    EXPECT_EQ(Whole(held[0]).faceCount, 2u);
    EXPECT_EQ(Whole(other).faceCount, 2u);
  }
}

// .x data a record leaves in the project file is read for exactly its stated bytes: the mesh's
// last byte closes it, and what follows in the file is no mesh's.
TEST_F(Meshes, ACarriedMeshIsReadForExactlyItsStatedBytes) {
  const std::string square =
      "xof 0303txt 0032\nMesh { 4; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;0.0;0.0;;"
      " 2; 3;0,1,2;, 3;0,2,3;; }";
  const std::string junk = "{{{{ not a mesh }}}}";
  const std::string file = junk + square + junk;
  WriteFile("project.bin", std::vector<uint8_t>(file.begin(), file.end()));
  const auto opened = ReadOnlyFile::Open(folder_ / "project.bin");
  StderrCapture capture;
  for (const int more : {-1, 0, 1}) {
    SCOPED_TRACE(more);
    ResourceDataRecord record = Record(0, u"", {}, u"c:\\square.x");
    record.region = FileRegion(opened, junk.size(), square.size() + more);
    EXPECT_EQ(Asked(Doc().Cache(), record).faceCount, more == 0 ? 2u : 0u);
  }
  capture.Take();
}

// A read mesh's buffers are written within the 16 MiB a frame that the show's files take of the
// device (FileWrites), copied and then uploaded, and a model takes them only whole: 12 MiB of
// indices, copied and uploaded, take two frames.
TEST_F(Meshes, AMeshsBuffersAreWrittenSixteenMebibytesAFrame) {
  ASSERT_EQ(FileWrites::kAFrame, size_t(16) << 20);
  constexpr uint32_t kFaces = 2 << 20;
  gfx::Mesh mesh;
  mesh.vertices.resize(1000);
  for (uint32_t face = 0; face < kFaces; ++face)
    mesh.indices.insert(mesh.indices.end(), {face % 998, face % 998 + 1, face % 998 + 2});
  mesh.attributes.assign(kFaces, 0);
  const MeshRequest read = MeshReading::Done(std::move(mesh), MeshGeometry::kStride);
  MeshGeometry model;
  model.SetPendingMesh(read);
  int frames = 1;
  while (!model.TakeReadMesh()) {
    EXPECT_EQ(FileWrites::Left(), 0u) << "frame " << frames;
    EXPECT_TRUE(model.Pending());
    ASSERT_EQ(device_->Present(), gfx::kOk);
    ASSERT_LT(++frames, 10);
  }
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(read->Buffers().faceCount, kFaces);
  EXPECT_EQ(model.primitiveCount, kFaces) << "taken whole";
}

// A model made asks its mesh and writes none of its buffers: a slide to come is made in steps of
// a few milliseconds beside the frames, and its buffers are the frames' writes. Buffers already
// whole, and a mesh that gave none, are taken at once.
TEST_F(Meshes, AModelMadeWritesNoneOfItsMeshsBuffers) {
  gfx::Mesh square;
  square.vertices.resize(4);
  square.indices = {0, 1, 2, 0, 2, 3};
  square.attributes.assign(2, 0);
  const MeshRequest read = MeshReading::Done(std::move(square), MeshGeometry::kStride);
  FileWrites::NextFrame();
  MeshGeometry made;
  made.SetPendingMesh(read);
  EXPECT_EQ(FileWrites::Left(), FileWrites::kAFrame);
  EXPECT_TRUE(made.Pending());
  EXPECT_TRUE(made.TakeReadMesh()) << "the frame's writes";
  MeshGeometry again;
  again.SetPendingMesh(read);
  EXPECT_FALSE(again.Pending()) << "whole: taken at once";
  EXPECT_EQ(again.primitiveCount, 2u);
  MeshGeometry none;
  none.SetPendingMesh(MeshReading::Done(std::nullopt, MeshGeometry::kStride));
  EXPECT_FALSE(none.Pending()) << "nothing to write: taken at once";
}

// Without a device no reader runs, unless the player is about to make one: then the mesh is read
// meanwhile, and its buffers are made once the device is there.
TEST_F(Meshes, NothingLoadsWithoutADeviceUnlessOneIsComing) {
  for (const bool coming : {false, true}) {
    SCOPED_TRACE(coming ? "a device coming" : "no device coming");
    DS_DocResManager document;
    TextureCache& cache = document.Cache();
    if (coming) cache.ReadMeshesBeforeTheDevice();
    GetDeviceValues().device = nullptr;
    const MeshRequest mesh = cache.LoadModelForLink(Record(0, u"", ScaledSquareX()), 32);
    EXPECT_TRUE(cache.WaitForMeshes(std::chrono::seconds(60)));
    EXPECT_TRUE(mesh->Read());
    EXPECT_EQ(mesh->Gave(), coming);
    EXPECT_FALSE(Made(gfx::Mesh()).vertexBuffer);
    GetDeviceValues().device = device_.Get();
    EXPECT_EQ(Whole(mesh).vertexCount, coming ? 4u : 0u);
  }
}

}  // namespace
}  // namespace document_test
