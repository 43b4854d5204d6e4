// The reader's check of .x data before assimp reads it, through the real reader program: a count
// that the bytes left cannot hold is refused, in text, binary and compressed data, before the
// library reserves anything for it, as is what the library would read or write out of bounds
// for; data that holds what it claims loads as before.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/call_cost.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/x_inflate.h"
#include "platform/gfx/mesh/x_load.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/gfx_mesh/mszip_x.h"
#include "platform/sys/file_paths.h"
#include "platform/text_bytes.h"

namespace gfx {
namespace {

const std::string kText = "xof 0303txt 0032\n";
// A triangle, and what a mesh object holds after its faces.
const std::string kTriangle = "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n";
const std::string k16Floats = "1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;;\n";

// `count` vertices, all there, then what follows them.
std::string Vertices(int count, const std::string& after) {
  std::string text = kText + "Mesh m {\n" + std::to_string(count) + ";\n";
  for (int i = 0; i < count; ++i)
    text += "0.5;0.5;0.5;" + std::string(i + 1 < count ? "," : ";") + "\n";
  return text + "1;\n3;0,1,2;;\n" + after;
}

// Binary tokens.
struct Binary {
  std::string bytes = "xof 0303bin 0032";
  Binary& Word(uint32_t v) {
    bytes += char(v & 0xFF);
    bytes += char(v >> 8);
    return *this;
  }
  Binary& DoubleWord(uint32_t v) { return Word(v & 0xFFFF).Word(v >> 16); }
  Binary& Name(const std::string& name) {
    Word(1).DoubleWord(uint32_t(name.size()));
    bytes += name;
    return *this;
  }
  Binary& Open() { return Word(0x0a); }
  Binary& Close() { return Word(0x0b); }
  Binary& Ints(std::initializer_list<uint32_t> ints) {
    Word(6).DoubleWord(uint32_t(ints.size()));
    for (uint32_t i : ints)
      DoubleWord(i);
    return *this;
  }
  Binary& Floats(std::initializer_list<float> floats) {
    Word(7).DoubleWord(uint32_t(floats.size()));
    for (float f : floats) {
      uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      DoubleWord(bits);
    }
    return *this;
  }
};

// Text .x data compressed as the "tzip" format.
std::string Compressed(const std::string& text) {
  const std::vector<uint8_t> bytes = mszip_x::CompressText(text);
  return std::string(bytes.begin(), bytes.end());
}

// Loads .x data through the reader program as the player does: its bound is processor time,
// which a busy machine does not use up.
HResult LoadX(std::span<const uint8_t> data, Mesh* mesh, std::string* error) {
  return LoadMeshFromXInMemory(data, mesh, error);
}

std::string Reason(const std::string& data) {
  Mesh mesh;
  std::string error;
  EXPECT_EQ(LoadX(TextBytes(data), &mesh, &error), kFail);
  return error;
}

TEST(XCheck, CountsTheBytesCannotHoldAreRefusedBeforeAnythingIsReserved) {
  std::string nested = kText;
  for (int i = 0; i < 300; ++i)
    nested += "Frame f {\n";
  nested += std::string(300, '}');
  const std::string billionFaces =
      kText + "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1000000000;\n3;0,1,2;;\n}\n";
  // Nine sets of the triangle's values (`values`, those of its three vertices), and the mesh's
  // end.
  const auto nine = [](const std::string& set, const std::string& values) {
    std::string text;
    for (int i = 0; i < 9; ++i)
      text += set + " {\n3;\n" + values + "\n}\n";
    return text + "}\n";
  };
  struct Case {
    const char* what;
    std::string data;
    std::string reason;
  };
  const Case cases[] = {
      {"faces", billionFaces, "line 7: the data claims 1000000000 faces, more than its 13 bytes"},
      {"vertices", kText + "Mesh m {\n4000000000;\n0;0;0;;\n}\n", "claims 4000000000 vertices"},
      {"a negative vertex count", kText + "Mesh m {\n-1;\n0;0;0;;\n}\n", "claims 4294967295 vert"},
      {"a face's indices", kText + "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n2000000000;0;;\n}",
       "claims 2000000000 indices in a face"},
      {"normals", kText + kTriangle + "MeshNormals {\n1000000000;\n0;0;1;;\n1;\n3;0,0,0;;\n}\n}",
       "claims 1000000000 normals"},
      {"a face's normals",
       kText + kTriangle + "MeshNormals {\n1;\n0;0;1;;\n1;\n900000000;0;;\n}\n}",
       "claims 900000000 normals in a face"},
      {"texture coordinates", Vertices(1000, "MeshTextureCoords {\n1000;\n0;0;;\n}\n}"),
       "claims 1000 texture coordinates"},
      {"vertex colours", Vertices(1000, "MeshVertexColors {\n1000;\n0;1;1;1;1;;;\n}\n}"),
       "claims 1000 vertex colours"},
      {"materials", kText + kTriangle + "MeshMaterialList {\n1000000000;\n1;\n0;;\n}\n}",
       "claims 1000000000 materials"},
      {"skin weights", kText + kTriangle + "SkinWeights {\n\"bone\";\n1000000000;\n0;\n}\n}",
       "claims 1000000000 skin weights"},
      {"animation keys",
       kText +
           "AnimationSet {\nAnimation {\nAnimationKey {\n0;\n1000000000;\n0;4;1;0;0;0;;;\n}\n}\n}",
       "claims 1000000000 animation keys"},
      {"faces in binary data",
       Binary()
           .Name("Mesh")
           .Open()
           .Ints({3})
           .Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})
           .Ints({1000000000, 3, 0, 1, 2})
           .Close()
           .bytes,
       "the data claims 1000000000 faces, more than its 18 bytes left can hold"},
      {"a list of numbers in binary data",
       Binary().Name("Unknown").Open().Word(6).DoubleWord(0x40000001).DoubleWord(0).Close().bytes,
       "a list of numbers runs past the end of the data"},
      {"a string in binary data", Binary().Word(2).DoubleWord(0xFFFFFFF0).DoubleWord(0).bytes,
       "a string runs past the end of the data"},
      {"faces in compressed data", Compressed(billionFaces), "claims 1000000000 faces"},
      // Out of bounds in the library.
      {"a skin weight for a vertex the mesh lacks",
       kText + kTriangle + "SkinWeights {\n\"bone\";\n1;\n3;\n1.0;\n" + k16Floats + "}\n}",
       "a skin weight is for a vertex the mesh lacks"},
      {"frames nested too deep", nested, "frames nest deeper than 256"},
      // Eight sets of each load (ReaderServer's wide faces); the library keeps no more.
      {"a ninth set of texture coordinates",
       kText + kTriangle + nine("MeshTextureCoords", "0;0;,\n1;0;,\n0;1;;"),
       "too many sets of texture coordinates"},
      {"a ninth set of vertex colours",
       kText + kTriangle + nine("MeshVertexColors", "0;1;1;1;1;;,\n1;1;1;1;1;;,\n2;1;1;1;1;;;"),
       "too many sets of vertex colours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason;
    const CallCost cost = CostOf([&] { reason = Reason(c.data); });
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // A reader that reserved for the count first would spend its time bound on it.
    EXPECT_LT(cost.childSeconds, 2.0) << "processor seconds of the reader";
  }
}

// Compressed data may inflate to kMaxInflatedMesh and to kMaxInflateRatio times its size: past
// either it is refused as it inflates, long before it could take the reader's memory or time (700
// KB that inflated to 450 MB took 3 s and 900 MB). Data that would inflate to 4 GiB, 64 times the
// bound, costs the reader no more than data just past the bound does (eight times that is allowed
// for a busy machine's processors), and the caller holds none of it; a reader that inflated all
// of it first would spend its whole processor time bound on it, or pass its memory bound.
TEST(XCheck, CompressedDataFarPastItsBoundIsRefusedAsItInflates) {
  struct Case {
    const char* what;
    size_t spaces;
    size_t noise = 0;
    std::vector<uint8_t> data = mszip_x::SpacesAfterATriangle(spaces, noise);
  };
  const Case cases[] = {
      // Half a megabyte of noise keeps it under its ratio.
      {"just past the bound of every mesh", xfile::kMaxInflatedMesh, size_t(520) << 10},
      {"far past the bound of every mesh", size_t(4) << 30},
      // About 110 KB, which may inflate to 14 MB.
      {"far past its ratio", size_t(64) << 20},
  };
  double justPast = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh;
    std::string error;
    const CallCost cost = CostOf([&] { EXPECT_EQ(LoadX(c.data, &mesh, &error), kFail); });
    EXPECT_EQ(error, xfile::PastInflateBound(c.data.size()));
    EXPECT_LT(cost.residentMiB, 64) << "MiB the caller took";
    if (justPast == 0) {
      justPast = cost.childSeconds;
      continue;
    }
    ASSERT_GT(c.spaces, 4 * xfile::InflateBound(c.data.size())) << "not far past its bound";
    EXPECT_LT(cost.childSeconds, 8 * justPast) << "processor seconds of the reader, against "
                                               << justPast << " for data just past the bound";
  }
  EXPECT_EQ(xfile::PastInflateBound(1000),
            "its compressed data inflates to more than 128000 bytes, the bound for a compressed "
            "mesh of 1000 bytes (128 times its size)");
  EXPECT_EQ(xfile::PastInflateBound(size_t(1) << 20),
            "its compressed data inflates to more than 64 MiB, the bound for a compressed mesh");

  // Inflating stops at the block that passes the limit.
  const xfile::Inflated stopped = xfile::InflateX(cases[1].data, size_t(1) << 20, /*out=*/nullptr);
  EXPECT_TRUE(stopped.failure.empty()) << stopped.failure;
  EXPECT_GT(stopped.bytes, size_t(1) << 20);
  EXPECT_LE(stopped.bytes, (size_t(1) << 20) + 32768);
}

TEST(XCheck, DataThatHoldsWhatItClaimsLoadsAsBefore) {
  // Each count exactly met; then compressed, which must load as the plain text does (the first
  // of them starts its body on the header's next line, the second with a comment).
  const std::string weighted = kText + kTriangle +
                               "MeshTextureCoords {\n3;\n0;0;,\n1;0;,\n0;1;;\n}\n" +
                               "SkinWeights {\n\"bone\";\n1;\n2;\n1.0;\n" + k16Floats + "}\n}\n";
  const auto file = sys::ReadWholeFile(std::filesystem::path(SCENE_SOURCE_DIR) /
                                       "tests/platform/gfx_mesh/data/two_frames.x");
  ASSERT_TRUE(file);
  for (const std::string& text : {weighted, std::string(file->begin(), file->end())}) {
    std::string error;
    Mesh plain, inflated;
    ASSERT_EQ(LoadX(TextBytes(text), &plain, &error), kOk) << error;
    EXPECT_GT(plain.FaceCount(), 0u);
    ASSERT_EQ(LoadX(TextBytes(Compressed(text)), &inflated, &error), kOk) << error;
    EXPECT_EQ(xfile::EncodeMesh(inflated), xfile::EncodeMesh(plain));
  }
}

}  // namespace
}  // namespace gfx
