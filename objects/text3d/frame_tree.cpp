/*
 * Builds, measures and deletes trees of transform nodes whose child lists hold plain pointers, so
 * that only the root's deleter frees them.
 */
#include "objects/text3d/frame_tree.h"

#include "core/scene/slide_budget.h"

void FrameTreeDeleter::operator()(TransformNode* root) const {
  if (root == nullptr) return;
  for (TransformNode* child : root->children)
    (*this)(child);
  // The pointers are dangling by now, so they go before the root's destructor runs.
  root->children.clear();
  delete root;
}

TransformNode& AdoptChild(TransformNode& parent, std::unique_ptr<TransformNode> child) {
  // The slot is made first because growing the list can throw; until release the unique_ptr still
  // owns the child, so it cannot leak.
  parent.children.push_back(nullptr);
  parent.children.back() = child.release();
  return *parent.children.back();
}

uint64_t FrameTreeBytes(const TransformNode& root) {
  // A list's node: its two links and the value.
  constexpr uint64_t kListNode = 3 * sizeof(void*) + kHeapBlockBytes;
  uint64_t bytes = sizeof(TransformNode) + kHeapBlockBytes;
  if (root.modifier) bytes += root.modifier->Bytes() + kHeapBlockBytes;
  for (const TransformNode* child : root.children)
    if (child != nullptr) bytes += kListNode + FrameTreeBytes(*child);
  return bytes;
}
