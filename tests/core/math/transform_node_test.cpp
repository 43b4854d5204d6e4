/*
 * Checks how a node tree computes its world matrices. UpdateWorld takes the local matrix, or lets
 * the modifier write the world matrix instead, multiplies by the parent's world and then goes on
 * to the children. Children are plain pointers that the node does not own, while the modifier
 * belongs to its node.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/math/transform_node.h"
#include "platform/math/d3dx_math.h"

namespace {

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixTranslation(&m, x, y, z);
}

// Transforming the zero point leaves just the translation part of the world matrix.
D3DXVECTOR3 Origin(const TransformNode& node) {
  const D3DXVECTOR3 zero;
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &zero, &node.world);
  return out;
}

TEST(TransformNode, StartsAsIdentityWithNoModifier) {
  TransformNode node;
  EXPECT_TRUE(D3DXMatrixIsIdentity(&node.world));
  EXPECT_TRUE(D3DXMatrixIsIdentity(&node.local));
  EXPECT_EQ(node.modifier, nullptr);
  EXPECT_EQ(node.flag, 1u);
  EXPECT_TRUE(node.children.empty());

  node.local = Translation(1, 2, 3);
  node.UpdateWorld(nullptr);
  EXPECT_EQ(node.world, node.local) << "no parent, no modifier: world = local";
}

TEST(TransformNode, WorldIsLocalTimesParentDownTheTree) {
  TransformNode root, child, grandchild;
  D3DXMatrixScaling(&root.local, 2, 2, 2);
  child.local = Translation(1, 0, 0);
  grandchild.local = Translation(0, 1, 0);
  root.children.push_back(&child);
  child.children.push_back(&grandchild);

  const D3DXMATRIX parent = Translation(10, 0, 0);
  root.UpdateWorld(&parent);
  // Row vectors: a point is moved by the node's own matrix first, then by its parents'.
  EXPECT_EQ(Origin(root), D3DXVECTOR3(10, 0, 0));
  // The child's offset 1 is doubled by the root's scale and then moved by 10, giving 12. The
  // grandchild starts at (1, 1, 0) after both offsets, which becomes (2, 2, 0) and then (12, 2,
  // 0).
  EXPECT_EQ(Origin(child), D3DXVECTOR3(12, 0, 0));
  EXPECT_EQ(Origin(grandchild), D3DXVECTOR3(12, 2, 0));
}

TEST(TransformNode, ModifierReplacesLocalAndIsOwned) {
  // Logs its id when it computes and the negated id when it is destroyed, so one list shows both
  // calls and lifetimes.
  struct Modifier : TransformModifier {
    Modifier(std::vector<int>* log_, int id_) : log(log_), id(id_) {}
    ~Modifier() override { log->push_back(-id); }
    void Compute(TransformNode* node) override {
      log->push_back(id);
      D3DXMatrixTranslation(&node->world, 0, 0, 5);
    }
    size_t Bytes() const override { return sizeof(*this); }
    std::vector<int>* log;
    int id;
  };
  // Declared outside the block because the modifiers still write to it while the nodes are being
  // destroyed.
  std::vector<int> log;
  {
    TransformNode root, a, b;
    root.modifier = std::make_unique<Modifier>(&log, 1);
    a.modifier = std::make_unique<Modifier>(&log, 2);
    b.modifier = std::make_unique<Modifier>(&log, 3);
    root.local = Translation(100, 0, 0);  // ignored while a modifier is set
    root.children = {&a, &b};
    root.UpdateWorld(nullptr);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3})) << "the node, then its children in list order";
    EXPECT_EQ(Origin(root), D3DXVECTOR3(0, 0, 5));
    // Compute sets a translation of 5 for each node, and the parent's world is applied afterwards:
    // 5 + 5 = 10.
    EXPECT_EQ(Origin(b), D3DXVECTOR3(0, 0, 10));
    log.clear();
  }
  EXPECT_EQ(log.size(), 3u) << "each node deletes its own modifier, never its children";
}

}  // namespace
