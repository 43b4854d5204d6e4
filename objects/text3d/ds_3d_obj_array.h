#pragma once

#include <list>
#include <memory>
#include <vector>

#include "core/param/callback_ctrl_set.h"
#include "core/scene/ds_abobj.h"
#include "core/scene/slide_budget.h"
#include "objects/text3d/ds_3d_obj_ctrl.h"
#include "objects/text3d/frame_tree.h"
#include "player/render/mesh_geometry.h"

// The run-time object of a 3D model: the model's parts, one frame tree per copy, and a control
// on the description's count that grows or shrinks the copies at once. Every frame it advances
// the description's motion clock and the trees; the renderer draws every part at its nodes.
class DS_3DObjArray : public DS_ABObj {
 public:
  // Takes the clone, loads its parts, then makes the copies through the count control, fired at
  // once.
  explicit DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> description);
  // The trees first (their controllers let go of the description's parameters), then the count
  // control, then the parts; the description goes last.
  ~DS_3DObjArray() override;

  // Motion clock, then every tree in order.
  void Update(float localTime) override;
  // Every part in order, at each of its nodes: the nodes of the first copies, as many as the
  // frame's draw budget takes (frame_draw_budget.h), every part of each.
  void Draw(DS_2D_Light& renderer) override;
  // The description's HitTest at the point.
  bool HitTestPoint(const int point[2]) const override;

  // New copies go to the end, the oldest copies go first; the count stops at
  // kMaxParticlesPerList and at what the slide's budget takes (CopyBytes each). The parts' node
  // lists are rebuilt every time, with every copy.
  void SyncInstances(unsigned count);
  // What one copy holds: its frame tree, its place in the list of copies and its nodes' places in
  // the parts' lists. Measured on the first copy made; 0 before.
  uint64_t CopyBytes() const { return copyBytes_; }

  DS_3D_Obj_Ctrl& Description() const { return *description_; }
  const std::list<FrameTree>& Instances() const { return instances_; }
  std::vector<MeshPart>& Parts() { return parts_; }

 private:
  // Puts the nodes of the first `copies` copies into the parts' node lists.
  void ListCopies(size_t copies);
  // What the calls and triangles of one copy cost the frame's budget at least, before their
  // edges and pixels: each part at its nodes of one copy.
  uint64_t CallsCost() const;
  // What each of the first copies costs, as many as the calls alone leave room for (of what the
  // copies may take once decided, with `hold`, or in this frame); lists them to price them.
  std::vector<uint64_t> PriceCopies(DS_2D_Light& renderer, bool hold);
  // How many of the first copies the frame's budget takes, each whole (all of them outside a
  // frame): decided once in the slide, the first time they are drawn.
  size_t AffordableCopies(DS_2D_Light& renderer);

  DS_3D_Obj_Ctrl* description_;
  std::list<FrameTree> instances_;
  std::vector<MeshPart> parts_;
  size_t listed_ = 0;  // the copies whose nodes the parts' lists hold
  // The nodes one copy puts into each part's list.
  std::vector<uint64_t> nodesPerCopy_;
  uint64_t copyBytes_ = 0;
  // What the copies hold of the slide's budget.
  BudgetShare copiesBytes_;
  CallbackCtrlSet<DS_3DObjArray> controls_{this};
};
