// The buffers a model's mesh is copied into, in the layout its kind asks for.
#include <gtest/gtest.h>

#include "player/resources/mesh_loading.h"
#include "player/support/document_fixture.h"

namespace document_test {
namespace {

using MeshBuffersTest = DocumentTest;

// A kind's vertex takes 256 bytes at the most: a layout of more makes no buffers, and the model
// does not show.
TEST_F(MeshBuffersTest, AVertexTakes256BytesAtTheMost) {
  gfx::Mesh triangle;
  triangle.vertices.resize(3);
  triangle.indices = {0, 1, 2};
  triangle.attributes = {0};
  const MeshBuffers widest = MakeMeshBuffers(triangle, 256);
  EXPECT_TRUE(widest.vertexBuffer && widest.indexBuffer);
  EXPECT_FALSE(MakeMeshBuffers(triangle, 257).vertexBuffer);
}

}  // namespace
}  // namespace document_test
