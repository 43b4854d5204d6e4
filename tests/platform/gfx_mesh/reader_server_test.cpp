// The reader program's serve mode, driven through ReaderServer with the built reader: one server
// answers a run of requests as a reader program started for each one would, whatever a request
// does to the process that reads it.
#include "platform/gfx/mesh/reader_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/reader_process.h"
#include "platform/gfx/mesh/x_load.h"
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
    ReaderLimits limits;
    std::string error;  // the start of the expected error; empty for a mesh
  };
  const Case cases[] = {
      {"a mesh", mesh, {}, ""},
      {"crashes assimp",
       FileText(kServedData / "breaks_assimp.x"),
       {},
       "the .x reader failed on damaged data"},
      {"refused by assimp", "xof 0303txt 0032\nMesh { 3; 0.0;0.0;", {}, "Cannot parse"},
      // assimp fills ten million vertices before it reads any.
      {"runs past the time limit",
       "xof 0303txt 0032\nMesh slow {\n10000000;\n",
       {.time = 1ms},
       "the .x reader took too long"},
      {"sends too much", mesh, {.replyBytes = 64}, "the .x reader sent too much"},
      {"a mesh after all that", mesh, {}, ""},
  };
  ReaderServer server(program);
  pid_t serverId = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded oneShot =
        LoadWith([&](std::span<const uint8_t> data,
                     std::string* error) { return RunReader(program, data, c.limits, error); },
                 c.data);
    const Loaded served =
        LoadWith([&](std::span<const uint8_t> data,
                     std::string* error) { return server.Ask(data, c.limits, error); },
                 c.data);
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

TEST(ReaderServer, AnAddressSpaceCapRefusesAHugeMeshAtOnce) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the reader of a sanitizer build reserves more address space than any cap";
#endif
#endif
  // 200 million vertices: 2.4 GB, which the reader would fill before it fails to parse them.
  const std::string huge = "xof 0303txt 0032\nMesh huge {\n200000000;\n";
  ReaderServer server(ReaderProgram(), size_t(1) << 30);
  std::string error;
  const auto reply = server.Ask(TextBytes(huge), {}, &error);
  ASSERT_TRUE(reply) << error;
  std::string reason;
  ASSERT_TRUE(DecodeFailure(*reply, &reason));
  EXPECT_NE(reason.find("bad_alloc"), std::string::npos) << reason;
}

}  // namespace
}  // namespace gfx::xfile
