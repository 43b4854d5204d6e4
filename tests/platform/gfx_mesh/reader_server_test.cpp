// The reader program's serve mode, driven through ReaderServer with the built reader: one server
// answers a run of requests as a reader program started for each one would, whatever a request
// does to the process that reads it.
#include "platform/gfx/mesh/reader_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gfx/mesh/child_reply.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/reader_process.h"
#include "platform/gfx/mesh/x_load.h"
#include "platform/process_state.h"
#include "platform/sys/file_paths.h"
#include "platform/text_bytes.h"

namespace gfx::xfile {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kServedData =
    std::filesystem::path(SCENE_SOURCE_DIR) / "tests/platform/gfx_mesh/data";

std::string FileText(const std::filesystem::path& path) {
  const auto bytes = sys::ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// One face of `corners` corners on a triangle's vertices, with eight sets of texture coordinates
// and eight of vertex colours: assimp gives each corner a vertex of all of them (256 bytes).
std::string WideFace(int corners) {
  std::string text = "xof 0303txt 0032\nMesh wide {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n" +
                     std::to_string(corners) + ";";
  for (int i = 1; i < corners; ++i)
    text += "0,";
  text += "1;;\n";
  for (int set = 0; set < 8; ++set)
    text += "MeshTextureCoords {\n3;\n0;0;,\n1;0;,\n0;1;;\n}\n";
  for (int set = 0; set < 8; ++set)
    text += "MeshVertexColors {\n3;\n0;1;1;1;1;;,\n1;1;1;1;1;;,\n2;1;1;1;1;;;\n}\n";
  return text + "}\n";
}

// One convex face of `corners` corners on a circle. Cutting it into triangles takes time that grows
// with the square of its corners, its memory only with their count: 25,000 corners take 4 s of the
// Release reader's processor time, 50,000 take 13 s and 100,000 take a minute, in 15, 22 and
// 34 MB.
std::string ManyCorneredFace(int corners) {
  std::string text = "xof 0303txt 0032\nMesh round {\n" + std::to_string(corners) + ";\n";
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * M_PI * i / corners;
    text += std::to_string(std::cos(angle)) + ";" + std::to_string(std::sin(angle)) + ";0;" +
            (i + 1 < corners ? ",\n" : ";\n");
  }
  text += "1;\n" + std::to_string(corners) + ";";
  for (int i = 0; i < corners; ++i)
    text += std::to_string(i) + (i + 1 < corners ? "," : ";;\n");
  return text + "}\n";
}

struct Loaded {
  HResult result;
  std::string error;
  std::vector<uint8_t> mesh;  // encoded, for comparing
};

Loaded LoadWith(const AskReader& ask, const std::string& data) {
  Loaded loaded;
  Mesh mesh;
  loaded.result = LoadMeshThrough(ask, TextBytes(data), &mesh, &loaded.error);
  loaded.mesh = EncodeMesh(mesh);
  return loaded;
}

TEST(ReaderServer, AnswersEveryRequestAsTheOneShotReaderInOneServer) {
  const std::filesystem::path program = ReaderProgram();
  ASSERT_FALSE(program.empty());
  const std::string mesh = FileText(kServedData / "two_frames.x");
  ASSERT_FALSE(mesh.empty());
  struct Case {
    const char* what;
    std::string data;
    std::optional<ReaderLimits> limits;  // without: the player's for the data
    std::string error;                   // the start of the expected error; empty for a mesh
  };
  const Case cases[] = {
      {"a mesh", mesh, std::nullopt, ""},
      {"crashes assimp", FileText(kServedData / "breaks_assimp.x"), std::nullopt,
       "the .x reader failed on damaged data"},
      {"refused by the check", "xof 0303txt 0032\nMesh { 3; 0.0;0.0;", std::nullopt,
       "line 2: the data claims 3 vertices"},
      {"refused by assimp", "xof 0303txt 0032\nMaterial { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; }\n",
       std::nullopt, "No root node"},
      // What the player's one-shot reader and the fuzz target's server take is capped alike:
      // assimp's vertices for each corner of a face of 4 million corners need more. The memory
      // bound is what this case holds: the processor time is ample, so that a sanitized reader
      // on a busy machine meets the memory bound first as well.
      {"needs more than the reader's address space", WideFace(4000000),
       ReaderLimits{.processorTime = 120s}, kReaderOutOfMemory},
      // Both readers count the bound from the start of the reading, to the tick. The work is far
      // past it on any machine: four minutes of a Release reader here.
      {"runs past its processor time", ManyCorneredFace(200000),
       ReaderLimits{.processorTime = 500ms},
       "the .x reader ran past its bound of 0.5 s of processor time"},
      {"sends too much", mesh, ReaderLimits{.replyBytes = 64},
       "the .x reader's reply passes its bound of 64 bytes"},
      {"a mesh after all that", mesh, std::nullopt, ""},
  };
  ReaderServer server(program);
  pid_t serverId = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReaderLimits limits =
        c.limits.value_or(ReaderLimits{.processorTime = ReaderTimeFor(c.data.size())});
    const auto oneShotBefore = ReapedChildrenTime(getpid());
    const Loaded oneShot =
        LoadWith([&](std::span<const uint8_t> data,
                     std::string* error) { return RunReader(program, data, limits, error); },
                 c.data);
    const auto oneShotTime = ReapedChildrenTime(getpid()) - oneShotBefore;
    const auto servedBefore = ReapedChildrenTime(server.ServerId());
    const Loaded served =
        LoadWith([&](std::span<const uint8_t> data,
                     std::string* error) { return server.Ask(data, limits, error); },
                 c.data);
    const auto servedTime = ReapedChildrenTime(server.ServerId()) - servedBefore;
    // A reading past its bound ends there in both, not at its process's bound, which is later.
    if (c.error.starts_with("the .x reader ran past")) {
      for (const auto used : {oneShotTime, servedTime}) {
        EXPECT_GE(used, limits.processorTime);
        EXPECT_LT(used, limits.processorTime + kReaderStartTime);
      }
    }
    EXPECT_EQ(served.result, c.error.empty() ? kOk : kFail);
    EXPECT_EQ(served.error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(served.result, oneShot.result);
    EXPECT_EQ(served.error, oneShot.error);
    EXPECT_EQ(served.mesh, oneShot.mesh);
    // The same server throughout: what happened to a request ended only its own process.
    if (serverId == -1) serverId = server.ServerId();
    EXPECT_EQ(server.ServerId(), serverId);
  }
  EXPECT_GT(serverId, 0);
}

TEST(ReaderServer, AServerThatHasEndedIsStartedAgain) {
  ReaderServer server(ReaderProgram());
  const std::string mesh = FileText(kServedData / "two_frames.x");
  std::string error;
  ASSERT_TRUE(server.Ask(TextBytes(mesh), {}, &error)) << error;
  const pid_t first = server.ServerId();
  ASSERT_EQ(kill(first, SIGKILL), 0);
  // Until it has ended, left for the server object to reap.
  siginfo_t ended;
  ASSERT_EQ(waitid(P_PID, id_t(first), &ended, WEXITED | WNOWAIT), 0);
  const auto reply = server.Ask(TextBytes(mesh), {}, &error);
  ASSERT_TRUE(reply) << error;
  Mesh decoded;
  EXPECT_TRUE(DecodeMesh(*reply, &decoded));
  EXPECT_NE(server.ServerId(), first);
}

}  // namespace
}  // namespace gfx::xfile
