#include "objects/text3d/ds_3d_obj_array.h"

#include <algorithm>
#include <unordered_map>

#include "core/list_limits.h"
#include "platform/gfx/frame_draw_budget.h"
#include "renderers/light/ds_2d_light.h"

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> description)
    : DS_ABObj(std::move(description)),
      description_(static_cast<DS_3D_Obj_Ctrl*>(DS_ABObj::Description())) {
  description_->LoadParts(parts_);
  controls_.WatchUnsigned(description_->count, &DS_3DObjArray::SyncInstances);
}

DS_3DObjArray::~DS_3DObjArray() {
  instances_.clear();
  controls_.Clear();
  parts_.clear();
}

void DS_3DObjArray::SyncInstances(unsigned count) {
  // A damaged count makes no more copies than a list of particles may hold.
  size_t wanted = std::min<size_t>(count, kMaxParticlesPerList);
  if (wanted > 0 && instances_.empty()) {
    // The first copy tells what each holds; it stays when the budget takes one.
    instances_.emplace_back(description_->BuildFrameTree());
    // A list's node: its two links and the value.
    constexpr uint64_t kListNode = 3 * sizeof(void*) + kHeapBlockBytes;
    uint64_t nodes = 0;
    const auto walk = [&nodes](const auto& self, const TransformNode& node) -> void {
      ++nodes;
      for (const TransformNode* child : node.children)
        if (child != nullptr) self(self, *child);
    };
    walk(walk, *instances_.front());
    copyBytes_ = FrameTreeBytes(*instances_.front()) + kListNode * (1 + nodes);
  }
  wanted = copiesBytes_.Fit(wanted, copyBytes_);
  while (instances_.size() < wanted)
    instances_.emplace_back(description_->BuildFrameTree());
  while (instances_.size() > wanted)
    instances_.pop_front();
  copiesBytes_.Hold(instances_.size() * copyBytes_);
  ListCopies(instances_.size());
  nodesPerCopy_.clear();
  for (const MeshPart& part : parts_)
    nodesPerCopy_.push_back(listed_ > 0 ? (part.placements.size() + listed_ - 1) / listed_ : 0);
}

void DS_3DObjArray::ListCopies(size_t copies) {
  std::list<TransformNode*> roots;
  for (auto tree = instances_.begin(); roots.size() < copies && tree != instances_.end(); ++tree)
    roots.push_back(tree->get());
  description_->AttachControllers(roots, parts_);
  listed_ = roots.size();
}

uint64_t DS_3DObjArray::CallsCost() const {
  uint64_t cost = 0;
  for (size_t i = 0; i < parts_.size() && i < nodesPerCopy_.size(); ++i) {
    const MeshPart& part = parts_[i];
    // A two-sided part is drawn twice at each node (DS_2D_Light::DrawFrameList).
    const uint64_t draws = (part.twoSided ? 2 : 1) * nodesPerCopy_[i];
    cost += draws * gfx::FrameDrawBudget::CallCost(part.primitiveCount);
  }
  return cost;
}

std::vector<uint64_t> DS_3DObjArray::PriceCopies(DS_2D_Light& renderer, bool hold) {
  // No more than the calls and triangles alone leave room for are listed, and priced.
  const size_t most = gfx::FrameDrawBudget::CopiesThatMayFit(instances_.size(), CallsCost(), hold);
  if (most != listed_) ListCopies(most);
  // The copy of each node, and what each copy's draws cost, every part of it.
  std::unordered_map<const TransformNode*, size_t> copyOf;
  size_t copy = 0;
  for (auto tree = instances_.begin(); copy < most; ++tree, ++copy) {
    std::vector<const TransformNode*> nodes{tree->get()};
    while (!nodes.empty()) {
      const TransformNode* node = nodes.back();
      nodes.pop_back();
      copyOf.emplace(node, copy);
      nodes.insert(nodes.end(), node->children.begin(), node->children.end());
    }
  }
  std::vector<uint64_t> prices(most, 0);
  const DS_2D_Light::NodePrices priced = [&](const TransformNode& node, uint64_t cost) {
    if (const auto found = copyOf.find(&node); found != copyOf.end()) prices[found->second] += cost;
  };
  for (const MeshPart& part : parts_)
    renderer.PriceFrameList(part, priced);
  return prices;
}

size_t DS_3DObjArray::AffordableCopies(DS_2D_Light& renderer) {
  // Decided once in the slide, the first frame the copies are drawn: only then are they priced.
  std::vector<uint64_t> prices;
  bool priced = false;
  // While a part's mesh is still being read the copies cost less than they will: nothing is held.
  const bool complete = std::none_of(parts_.begin(), parts_.end(),
                                     [](const MeshPart& part) { return part.Pending(); });
  return gfx::FrameDrawBudget::Copies(
      instances_.size(),
      [&](size_t i) -> uint64_t {
        if (!priced) prices = PriceCopies(renderer, complete), priced = true;
        // Past the copies listed for pricing, the calls alone do not fit.
        return i < prices.size() ? prices[i] : UINT64_MAX;
      },
      complete);
}

void DS_3DObjArray::Update(float localTime) {
  // The parts' meshes are read off this thread, and drawn from the frame after.
  for (MeshPart& part : parts_)
    (void)part.TakeReadMesh();
  description_->AdvanceMotionClock(localTime);
  for (const FrameTree& tree : instances_)
    tree->UpdateWorld(nullptr);
}

void DS_3DObjArray::Draw(DS_2D_Light& renderer) {
  // The parts list the nodes of the copies that the frame's budget takes, listed again when that
  // changes: a copy is drawn whole or not at all, whatever order its parts list their nodes in.
  const size_t drawn = AffordableCopies(renderer);
  if (drawn != listed_) ListCopies(drawn);
  const gfx::FrameDrawBudget::DrawsWhole whole;
  for (const MeshPart& part : parts_)
    renderer.DrawFrameList(part);
}

bool DS_3DObjArray::HitTestPoint(const int point[2]) const {
  return description_->HitTest(static_cast<float>(point[0]), static_cast<float>(point[1]));
}
