#include "platform/gfx/mesh/x_reader/x_flatten.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <array>
#include <assimp/Importer.hpp>
#include <cstring>
#include <new>

#include "platform/gfx/mesh/x_reader/x_counts.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/math/d3dx_math.h"

namespace gfx::xfile {

namespace {

// The vertices of one node, each once: an open-addressed table of their places in the mesh,
// found by their bits. assimp gives every corner a vertex of its own, so a mesh of a million faces
// asks three million times for a few hundred thousand vertices. The table stays at most half full;
// a slot holds a vertex's place and 32 bits of its hash, so that a probe seldom reads a vertex that
// differs.
class SharedVertices {
 public:
  explicit SharedVertices(std::vector<MeshVertex>& vertices)
      : vertices_(vertices), first_(vertices.size()) {
    slots_.assign(size_t{1} << kFirstBits, kEmpty);
  }

  // The place of the vertex with the bits of `v` among those of this node, added where it has none.
  uint32_t Find(const MeshVertex& v) {
    Words words;
    std::memcpy(words.data(), &v, sizeof words);
    const uint64_t hash = Hash(words);
    const uint64_t tag = hash << 32;
    size_t at = size_t(hash >> shift_);
    for (; slots_[at] != kEmpty; at = (at + 1) & (slots_.size() - 1)) {
      if ((slots_[at] & kTagBits) != tag) continue;
      const uint32_t place = uint32_t(slots_[at]);
      Words held;
      std::memcpy(held.data(), &vertices_[place], sizeof held);
      if (held == words) return place;
    }
    const uint32_t added = uint32_t(vertices_.size());
    vertices_.push_back(v);
    slots_[at] = tag | added;
    if (2 * (vertices_.size() - first_) > slots_.size()) Grow();
    return added;
  }

 private:
  using Words = std::array<uint64_t, sizeof(MeshVertex) / 8>;
  static constexpr uint64_t kEmpty = UINT64_MAX;
  static constexpr uint64_t kTagBits = ~uint64_t{UINT32_MAX};
  static constexpr int kFirstBits = 10;

  // A slot's place is its top bits, its tag the bottom 32: a product every bit of the vertex
  // reaches.
  static uint64_t Hash(const Words& words) {
    uint64_t h = 0;
    for (const uint64_t word : words)
      h = (h ^ (word >> 29) ^ word) * 0x9E3779B97F4A7C15ull;
    return h;
  }

  void Grow() {
    slots_.assign(2 * slots_.size(), kEmpty);
    --shift_;
    for (size_t v = first_; v < vertices_.size(); ++v) {
      Words words;
      std::memcpy(words.data(), &vertices_[v], sizeof words);
      const uint64_t hash = Hash(words);
      size_t at = size_t(hash >> shift_);
      while (slots_[at] != kEmpty)
        at = (at + 1) & (slots_.size() - 1);
      slots_[at] = hash << 32 | v;
    }
  }

  std::vector<MeshVertex>& vertices_;
  const size_t first_;  // the node's vertices start here
  std::vector<uint64_t> slots_;
  int shift_ = 64 - kFirstBits;  // 64 less the bits of a slot's place
};

class Flattener {
 public:
  Flattener(const aiScene& scene, Mesh& out) : scene_(scene), out_(out) {}

  void Node(const aiNode& node, const aiMatrix4x4& parent) {
    const aiMatrix4x4 transform = parent * node.mTransformation;
    // Normals go through the inverse transpose of the transform's 3 x 3 part.
    aiMatrix3x3 normalMatrix(transform);
    if (normalMatrix.Determinant() != 0.0f) normalMatrix.Inverse().Transpose();
    const size_t first = out_.vertices.size();
    {
      // The table goes before the node's children make theirs.
      SharedVertices shared(out_.vertices);
      for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        if (node.mMeshes[i] >= scene_.mNumMeshes) continue;
        const aiMesh& mesh = *scene_.mMeshes[node.mMeshes[i]];
        // Each of assimp's meshes is one material of a .x mesh, in the file's order.
        const uint32_t attribute = nextAttribute_++;
        std::vector<uint32_t> local(mesh.mNumVertices, UINT32_MAX);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
          const aiFace& face = mesh.mFaces[f];
          if (face.mNumIndices != 3) continue;  // points and lines
          bool valid = true;
          for (int c = 0; c < 3; ++c)
            valid &= face.mIndices[c] < mesh.mNumVertices;
          if (!valid) continue;
          for (int c = 0; c < 3; ++c)
            out_.indices.push_back(Vertex(mesh, face.mIndices[c], local, shared));
          out_.attributes.push_back(attribute);
        }
      }
    }
    // The node's vertices are placed once its corners have found the vertices they share.
    for (size_t v = first; v < out_.vertices.size(); ++v)
      Place(out_.vertices[v], transform, normalMatrix);
    for (unsigned c = 0; c < node.mNumChildren; ++c)
      if (node.mChildren[c]) Node(*node.mChildren[c], transform);
  }

 private:
  static uint32_t Vertex(const aiMesh& mesh, unsigned index, std::vector<uint32_t>& local,
                         SharedVertices& shared) {
    if (local[index] != UINT32_MAX) return local[index];
    MeshVertex v;
    const aiVector3D& p = mesh.mVertices[index];
    v.position = {p.x, p.y, p.z};
    if (mesh.mNormals) {
      const aiVector3D& n = mesh.mNormals[index];
      v.normal = {n.x, n.y, n.z};
    }
    if (mesh.mTextureCoords[0]) {
      const aiVector3D& t = mesh.mTextureCoords[0][index];
      v.uv = {t.x, t.y};
    }
    return local[index] = shared.Find(v);
  }

  static void Place(MeshVertex& v, const aiMatrix4x4& m, const aiMatrix3x3& n) {
    const aiVector3D p = m * aiVector3D(v.position.x, v.position.y, v.position.z);
    v.position = {p.x, p.y, p.z};
    aiVector3D normal = n * aiVector3D(v.normal.x, v.normal.y, v.normal.z);
    v.normal = {normal.x, normal.y, normal.z};
    D3DXVec3Normalize(&v.normal, &v.normal);
  }

  const aiScene& scene_;
  Mesh& out_;
  uint32_t nextAttribute_ = 0;
};

}  // namespace

bool ImportFlattened(std::span<const uint8_t> data, Mesh* out, std::string* error) {
  Assimp::Importer importer;
  // assimp turns .x data into right-handed space; this turns it back to the file's own.
  const unsigned flags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate;
  const aiScene* scene = importer.ReadFileFromMemory(data.data(), data.size(), flags, "x");
  if (!scene || !scene->mRootNode) {
    if (error) *error = importer.GetErrorString();
    return false;
  }
  Mesh mesh;
  Flattener(*scene, mesh).Node(*scene->mRootNode, aiMatrix4x4());
  if (mesh.attributes.empty()) {
    if (error) *error = "the data holds no triangles";
    return false;
  }
  *out = std::move(mesh);
  return true;
}

std::vector<uint8_t> ReplyTo(std::span<const uint8_t> data) {
  try {
    const CheckedX checked = CheckX(data);
    if (!checked.ok) return EncodeFailure(checked.reason);
    Mesh mesh;
    std::string error;
    if (ImportFlattened(checked.ForLibrary(data), &mesh, &error)) return EncodeMesh(mesh);
    // The library reports what its allocator threw as its error.
    return EncodeFailure(error == std::bad_alloc().what() ? kReaderOutOfMemory : error);
  } catch (const std::bad_alloc&) {
    return EncodeFailure(kReaderOutOfMemory);
  }
}

}  // namespace gfx::xfile
