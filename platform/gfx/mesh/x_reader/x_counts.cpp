/*
 * Decides whether .x data may go on to the library, and inflates it first where it is compressed.
 * CheckX tests the header, works out where the body starts and hands an XTokens over that body to
 * Walk, whose methods follow the nesting of the data objects by calling one another. They all read
 * through the same token cursor, so each has to take exactly the tokens of its object, closing
 * brace included, or the next name is read from the wrong place. Counts are tested before the
 * loops that rely on them. A refusal anywhere in the walk reaches CheckX as an XRefused and
 * becomes the reason it returns.
 */
#include "platform/gfx/mesh/x_reader/x_counts.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/gfx/mesh/x_inflate.h"
#include "platform/gfx/mesh/x_reader/x_tokens.h"

namespace gfx::xfile {

namespace {

// Four fields of four bytes: the magic, the version, the format at 8 and the float size at 12. The
// version is not examined here.
constexpr size_t kHeaderBytes = 16;
// The library keeps at most this many sets of texture coordinates and of vertex colours.
constexpr uint32_t kMaxSets = 8;

// Walks the data objects as the library's parser does, checking each count it meets.
class Walk {
 public:
  explicit Walk(XTokens& tokens) : t_(tokens) {}

  // Only at this level may the data end between objects: an empty name stops the loop, whereas
  // inside an object Inside refuses it. A stray "}" is passed over.
  void File() {
    for (std::string_view name = t_.Next(); !name.empty(); name = t_.Next()) {
      if (name == "template") {
        Template();
      } else if (name == "Frame") {
        Frame(1);
      } else if (name == "Mesh") {
        Mesh();
      } else if (name == "AnimTicksPerSecond") {
        t_.Head();
        t_.Int();
        t_.ClosingBrace();
      } else if (name == "AnimationSet") {
        AnimationSet();
      } else if (name == "Material") {
        Material();
      } else if (name != "}") {
        Unknown();
      }
    }
  }

 private:
  // Refuses `count` elements of at least `each` bytes that the bytes left cannot hold.
  void Fits(uint64_t count, uint64_t each, std::string_view what) {
    // The product is taken in 64 bits, so a 32-bit count times a small element size cannot wrap
    // round and pass. With 1000 bytes left, 100 elements of 12 bytes need 1200 and are refused; a
    // count of 0 passes.
    if (count * each > t_.Left())
      t_.Fail("the data claims " + std::to_string(count) + " " + std::string(what) +
              ", more than its " + std::to_string(t_.Left()) + " bytes left can hold");
  }
  // The next object name inside `what`, which the data must not end in.
  std::string_view Inside(std::string_view what) {
    const std::string_view name = t_.Next();
    // Without this the loops in Contents and Unknown, which wait for a brace, would have nothing
    // to stop them at the end of the data.
    if (name.empty()) t_.Fail("the data ends inside " + std::string(what));
    return name;
  }

  // The objects inside one up to its closing brace, each by its name.
  template <class Each>
  void Contents(std::string_view what, Each each) {
    // A callback that meets a nested object must read it through its own "}", or that brace would
    // be taken for the end of the outer object.
    for (std::string_view name = Inside(what); name != "}"; name = Inside(what))
      each(name);
  }

  void Template() {
    t_.Head();
    t_.Next();  // its GUID
    // The callback drops every token, so a template ends at its first "}"; braces are not counted
    // as in Unknown.
    Contents("a template", [](std::string_view) {});
  }

  // The object's type name is already read; whatever stands before the "{", such as an object
  // name, is skipped.
  void Unknown() {
    while (Inside("an object") != "{") {
    }
    // For "{ a { b } c }" the depth goes 1, 2, 1, 0, and the loop ends on the outer brace.
    for (uint32_t depth = 1; depth > 0;) {
      const std::string_view name = Inside("an object");
      if (name == "{") ++depth;
      if (name == "}") --depth;
    }
  }

  void Frame(int depth) {
    t_.Head();
    // File starts at 1, so with a limit of 256 the 256th level passes and the 257th is refused.
    // The test comes before the recursion, which bounds this walk's own stack too.
    if (depth > kMaxFrameDepth)
      t_.Fail("frames nest deeper than " + std::to_string(kMaxFrameDepth));
    Contents("a frame", [&](std::string_view name) {
      if (name == "Frame") {
        Frame(depth + 1);
      } else if (name == "FrameTransformMatrix") {
        t_.Head();
        t_.Floats(16);
        t_.Semicolon();
        t_.ClosingBrace();
      } else if (name == "Mesh") {
        Mesh();
      } else {
        Unknown();
      }
    });
  }

  // Indices in `faces` faces, each face a count and then its indices.
  void Faces(uint32_t faces, std::string_view what) {
    for (uint32_t f = 0; f < faces; ++f) {
      const uint32_t indices = t_.Int();
      // The caller has checked only the number of faces; each face brings a count of its own,
      // tested here before its indices are read.
      Fits(indices, t_.IntBytes(), what);
      for (uint32_t i = 0; i < indices; ++i)
        t_.Int();
      t_.TestSeparator();
    }
  }

  // A count of vectors (positions, normals) and the vectors.
  uint32_t Vectors(std::string_view what) {
    const uint32_t count = t_.Int();
    Fits(count, 3 * t_.FloatBytes(), what);
    for (uint32_t v = 0; v < count; ++v)
      t_.Vector(3);
    return count;
  }

  void Mesh() {
    t_.Head();
    const uint32_t vertices = Vectors("vertices");
    const uint32_t faces = t_.Int();
    Fits(faces, t_.IntBytes(), "faces");
    Faces(faces, "indices in a face");
    // Counted afresh for each mesh and passed by reference, so that the counts last from one
    // callback to the next.
    uint32_t coordinateSets = 0, colourSets = 0;
    Contents("a mesh", [&](std::string_view name) {
      if (name == "MeshNormals") {
        Normals(faces);
      } else if (name == "MeshTextureCoords") {
        Coordinates(vertices, coordinateSets);
      } else if (name == "MeshVertexColors") {
        Colours(vertices, colourSets);
      } else if (name == "MeshMaterialList") {
        MaterialList(faces);
      } else if (name == "XSkinMeshHeader") {
        t_.Head();
        for (int i = 0; i < 3; ++i)
          t_.Int();
        t_.ClosingBrace();
      } else if (name == "SkinWeights") {
        SkinWeights(vertices);
      } else {
        Unknown();
      }
    });
  }

  void Normals(uint32_t meshFaces) {
    t_.Head();
    Vectors("normals");
    const uint32_t faces = t_.Int();
    // The normals state their own face count, which is compared before it serves as the loop's
    // bound.
    if (faces != meshFaces) t_.Fail("the normals' face count differs from the mesh's");
    Fits(faces, t_.IntBytes(), "faces of normals");
    Faces(faces, "normals in a face");
    t_.ClosingBrace();
  }

  // The head of a set of values for each vertex: its count, which must be the vertices'.
  uint32_t VertexSet(uint32_t vertices, uint32_t& sets, const std::string& what) {
    t_.Head();
    // Counts the set before comparing: the eighth passes, the ninth is refused.
    if (++sets > kMaxSets) t_.Fail("too many sets of " + what);
    const uint32_t count = t_.Int();
    if (count != vertices) t_.Fail("the " + what + " do not match the vertices");
    return count;
  }

  void Coordinates(uint32_t vertices, uint32_t& sets) {
    const uint32_t count = VertexSet(vertices, sets, "texture coordinates");
    Fits(count, 2 * t_.FloatBytes(), "texture coordinates");
    for (uint32_t i = 0; i < count; ++i)
      t_.Vector(2);
    t_.ClosingBrace();
  }

  void Colours(uint32_t vertices, uint32_t& sets) {
    const uint32_t count = VertexSet(vertices, sets, "vertex colours");
    Fits(count, t_.IntBytes() + 4 * t_.FloatBytes(), "vertex colours");
    for (uint32_t i = 0; i < count; ++i) {
      // Indices start at 0: with 24 vertices, 23 is the last one accepted.
      if (t_.Int() >= vertices) t_.Fail("a vertex colour is for a vertex the mesh lacks");
      t_.Vector(4);
      t_.TestSeparator();
    }
    t_.ClosingBrace();
  }

  void MaterialList(uint32_t faces) {
    t_.Head();
    // The least a material takes is a reference, "{", a name and "}".
    Fits(t_.Int(), t_.Binary() ? 6 : 3, "materials");
    const uint32_t indices = t_.Int();
    // A single index is accepted whatever the number of faces.
    if (indices != faces && indices != 1) t_.Fail("the face materials do not match the faces");
    Fits(indices, t_.IntBytes(), "face materials");
    for (uint32_t i = 0; i < indices; ++i)
      t_.Int();
    t_.SkipSemicolonChar();
    Contents("a material list", [&](std::string_view name) {
      // A reference to a material defined elsewhere: its name and the closing brace are read, and
      // the name is not looked up.
      if (name == "{") {
        t_.Next();
        t_.ClosingBrace();
      } else if (name == "Material") {
        Material();
      } else if (name != ";") {
        Unknown();
      }
    });
  }

  // The eleven leading floats are fixed in number, so there is no count to test.
  void Material() {
    t_.Head();
    t_.Vector(4);
    t_.Float();
    t_.Vector(3);
    t_.Vector(3);
    Contents("a material", [&](std::string_view name) {
      if (name == "TextureFilename" || name == "TextureFileName" || name == "NormalmapFilename" ||
          name == "NormalmapFileName") {
        t_.Head();
        t_.String();
        t_.ClosingBrace();
      } else {
        Unknown();
      }
    });
  }

  void SkinWeights(uint32_t vertices) {
    t_.Head();
    t_.String();
    const uint32_t weights = t_.Int();
    Fits(weights, t_.IntBytes() + t_.FloatBytes(), "skin weights");
    // The library writes each weight at its vertex's place, unchecked.
    for (uint32_t w = 0; w < weights; ++w)
      if (t_.Int() >= vertices) t_.Fail("a skin weight is for a vertex the mesh lacks");
    // The weights follow as a run of their own after all the vertex indices, which is why the size
    // tested above covers both.
    t_.Floats(weights);
    t_.Floats(16);
    t_.Semicolon();
    t_.ClosingBrace();
  }

  void AnimationSet() {
    t_.Head();
    Contents("an animation set", [&](std::string_view name) {
      if (name == "Animation") {
        Animation();
      } else {
        Unknown();
      }
    });
  }

  void Animation() {
    t_.Head();
    Contents("an animation", [&](std::string_view name) {
      if (name == "AnimationKey") {
        AnimationKey();
      } else if (name == "{") {
        t_.Next();
        t_.ClosingBrace();
      } else {
        Unknown();
      }
    });
  }

  void AnimationKey() {
    t_.Head();
    const uint32_t type = t_.Int();
    const uint32_t keys = t_.Int();
    // A time, a count and at least three floats.
    Fits(keys, 2 * t_.IntBytes() + 3 * t_.FloatBytes(), "animation keys");
    for (uint32_t k = 0; k < keys; ++k) {
      t_.Int();
      const uint32_t count = t_.Int();
      // The type settles how many values a key must have: four for 0, three for 1 and 2, sixteen
      // for 3 and 4. Each key states its count again, so each is tested; type 1 with four values
      // is refused.
      if (type == 0 && count == 4) {
        t_.Floats(4);
        t_.Semicolon();
      } else if ((type == 1 || type == 2) && count == 3) {
        t_.Vector(3);
      } else if ((type == 3 || type == 4) && count == 16) {
        t_.Floats(16);
        t_.Semicolon();
      } else {
        t_.Fail("an animation key of type " + std::to_string(type) + " has " +
                std::to_string(count) + " values");
      }
      t_.Separator();
    }
    t_.ClosingBrace();
  }

  // Borrowed, not owned: the tokens must outlive the walk.
  XTokens& t_;
};

// The float size the header states, in bits, computed as the library computes it.
uint32_t FloatBits(std::span<const uint8_t> header) {
  // "0032" gives 0, 0, 3, 32. Characters that are not digits are not rejected here: "  32" wraps
  // to 4294949728, which CheckX then refuses as a size.
  uint32_t bits = 0;
  for (size_t i = 12; i < 16; ++i)
    bits = bits * 10 + uint32_t(int(int8_t(header[i])) - '0');
  return bits;
}

CheckedX Refuse(std::string reason) {
  return {.ok = false, .reason = std::move(reason), .inflated = {}};
}

}  // namespace

CheckedX CheckX(std::span<const uint8_t> data) {
  // The length is tested first, since the reads of the format and the float size below rely on
  // these 16 bytes.
  if (data.size() < kHeaderBytes || std::memcmp(data.data(), "xof ", 4) != 0)
    return Refuse("not .x data");
  const std::string_view format(reinterpret_cast<const char*>(data.data()) + 8, 4);
  // The two properties are independent: "bzip" is both binary and compressed, "tzip" is compressed
  // text.
  const bool binary = format == "bin " || format == "bzip";
  const bool compressed = format == "tzip" || format == "bzip";
  if (!binary && !compressed && format != "txt ")
    return Refuse("the .x format \"" + std::string(format) + "\" is not known");
  const uint32_t floatBits = FloatBits(data);
  if (floatBits != 32 && floatBits != 64)
    return Refuse("the .x float size " + std::to_string(floatBits) + " is not known");

  CheckedX checked;
  std::span<const uint8_t> plain = data;
  if (compressed) {
    // The same header naming the plain format; a text body starts on the line after it.
    const std::string head =
        std::string(reinterpret_cast<const char*>(data.data()), 8) + (binary ? "bin " : "txt ") +
        std::string(reinterpret_cast<const char*>(data.data()) + 12, 4) + (binary ? "" : "\n");
    // The header goes in before the body is inflated behind it: 16 bytes for binary, 17 for text
    // with its newline.
    checked.inflated.assign(head.begin(), head.end());
    const size_t bound = InflateBound(data.size());
    const Inflated body = InflateX(data, bound, &checked.inflated);
    if (!body.failure.empty()) return Refuse(body.failure);
    if (body.bytes > bound) return Refuse(PastInflateBound(data.size()));
    // A view into the vector, which must not change again while the tokens are being read.
    plain = checked.inflated;
  }
  // The body of text data starts after the header's line.
  size_t start = kHeaderBytes;
  if (!binary) {
    while (start < plain.size() && plain[start] != '\n' && plain[start] != '\r')
      ++start;
    // Steps past the line end, but not past the data: 16 bytes of text without a line end leave
    // the start at 16, an empty body.
    start = std::min(start + 1, plain.size());
  }
  try {
    XTokens tokens(plain, start, binary, floatBits / 8);
    Walk(tokens).File();
  } catch (const XRefused& refused) {
    // Returns a fresh result, so data inflated before the refusal is dropped.
    return Refuse(refused.reason);
  }
  checked.ok = true;
  return checked;
}

}  // namespace gfx::xfile
