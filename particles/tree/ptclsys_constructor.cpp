/*
 * Keeps a node tree together with its playback speed and runs it as a scene object. A run-time
 * object is built on a clone of the description, and since cloning copies only the pointer to the
 * root, both work on one tree. AttachTree has to run before the first frame, because it creates
 * the device objects and the first particles. Each frame, Update counts and fills the batches that
 * Render then walks again from index 0.
 */
#include "particles/tree/ptclsys_constructor.h"

#include <algorithm>
#include <limits>

#include "core/crt_rand.h"
#include "core/param/param_reads.h"
#include "core/registry/read_by_name.h"
#include "core/timing/smart_timing.h"

ZKW_PtclSys_Constructor::ZKW_PtclSys_Constructor()
    : root(std::make_unique<ZKW_PtclSysNode_Root>()) {
  speed.RawValue() = 100;
  speed.SetScale(0.01f, 0.0f);
}

bool ZKW_PtclSys_Constructor::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSys_Constructor", 2);
  root->Save(archive);
  archive.io().WriteUInt32(speed.Value());
  return DS_ABObj_Constructor::Save(archive);
}

bool ZKW_PtclSys_Constructor::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  std::unique_ptr<ZKW_IOF_Item> item = ReadByName(archive, GetIofItemRegistry());
  // The cast comes before the release: when it fails, item still owns the object and frees it, and
  // the present root stays.
  if (auto* node = dynamic_cast<ZKW_PtclSysNode_Root*>(item.get())) {
    item.release();
    root = DS_SafePtr<ZKW_PtclSysNode_Root>(std::unique_ptr<ZKW_PtclSysNode_Root>(node));
  }
  // Version 1 ends its own part after the root, so reading a speed there would eat into the base
  // record.
  if (version >= 2) ReadChangedUInt32(archive, speed);
  return DS_ABObj_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void ZKW_PtclSys_Constructor::Restart() {
  // A tree spawned and not moved since is what this would make again: the slide's first start
  // finds the tree its run-time object made, and does not build it twice.
  if (root->AsSpawned()) return;
  root->Reset();
  ZKW_PtclSys_Node* above = root->parent;
  root->SpawnFromParents(above != nullptr ? above->GetParticles() : nullptr);
}

void ZKW_PtclSys_Constructor::AttachTree() {
  root->CreateDeviceObjects();
  root->SpawnFromParents(nullptr);
}

std::unique_ptr<ZKW_PtclSys_Constructor> ZKW_PtclSys_Constructor::Clone() const {
  return std::make_unique<ZKW_PtclSys_Constructor>(*this);
}

std::unique_ptr<ZKW_RenderObj> ZKW_PtclSys_Constructor::CreateRuntimeObject() {
  std::unique_ptr<ZKW_PtclSys_Constructor> clone = Clone();
  // The pointer is taken before the move empties clone; the description itself stays alive inside
  // the run-time object.
  ZKW_PtclSys_Constructor* system = clone.get();
  auto object = std::make_unique<ZKW_PtclSys_Obj>(std::move(clone));
  system->AttachTree();
  return object;
}

bool ZKW_PtclSys_Builder::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSys_Builder", 1);
  return ZKW_PtclSys_Constructor::Save(archive);
}

// The builder's own version is not used. The nested constructor header supplies the one that
// decides whether a speed follows.
bool ZKW_PtclSys_Builder::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  return ZKW_PtclSys_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

std::unique_ptr<ZKW_PtclSys_Constructor> ZKW_PtclSys_Builder::Clone() const {
  return std::make_unique<ZKW_PtclSys_Builder>(*this);
}

ZKW_PtclSys_Obj::~ZKW_PtclSys_Obj() {
  // Emptied as for a restart, which draws the next phases of some kinds: the draws are made
  // again when the tree spawns anew, and letting its particles go leaves the sequence as it was.
  const uint32_t sequence = crt_rand_state();
  system_->Root().Reset();
  crt_srand(sequence);
}

void ZKW_PtclSys_Obj::Update(float now) {
  MediaSpeedParam& clock = system_->speed;
  // Advance has to come first, as it sets the step read below.
  clock.Advance(now);
  const float step = clock.step;
  const float value = system_->timing.TimelineValue();
  // A negative count would turn into a huge size_t in the resize, hence the floor of 0.
  const int batches = std::max(system_->Root().UpdateParticles(step, nullptr), 0);
  if (system_->timing.timeMode.Value() == 1) {
    ParticleList& rootParticles = system_->Root().Physics().particles;
    // Written between the two walks, so the fill below finds the timeline value on the root
    // particle.
    if (!rootParticles.empty()) rootParticles.front()->floats[ParticleRecord::kAlpha] = value;
  }
  batches_.resize(static_cast<size_t>(batches));
  size_t index = 0;
  system_->Root().FillVertices(batches_, &index);
}

void ZKW_PtclSys_Obj::Render(DS_2D_Light& renderer, int* readerCount) {
  size_t index = 0;
  system_->Root().Render(batches_, &index, renderer, readerCount);
}

int ZKW_PtclSys_Obj::NeedsPictureBelow() const {
  return IsActive() ? system_->Root().NeedsPictureBelow() : 0;
}

void ZKW_PtclSys_Obj::SetTargetPoint(float x, float y, float z) {
  // Replaces the former offset instead of adding to it; the stored position is not touched, so
  // Save still writes the original one.
  float* offset = system_->Root().Physics().targetOffset;
  offset[0] = x;
  offset[1] = y;
  offset[2] = z;
}
