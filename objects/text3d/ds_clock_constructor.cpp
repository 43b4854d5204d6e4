/*
 * Sets up an analogue clock from a single plate mesh, loaded once with the dial picture and once
 * with the hands picture. The frame tree places the first part at the root and the second at two
 * child nodes, whose modifiers turn them. The centre and the size are the source values, and the
 * rectangle used for the view quad and the hit test is derived from them. Callbacks keep that
 * rectangle and the loaded dial part in step with later changes, so LoadParts has to run before a
 * new dial picture can have an effect.
 */
#include "objects/text3d/ds_clock_constructor.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/link/builtin_pictures.h"
#include "core/startup/thread_slots.h"
#include "objects/text3d/ac_clock.h"
#include "player/render/matrix_values.h"
#include "player/render/render_context.h"

namespace {

// centre + offset, kept in the range of a bound.
int BoundAt(int centre, int64_t offset) {
  // The sum is made in 64 bits, so a centre near the end of the int range is clamped instead of
  // overflowing: 2147483600 + 200 gives 2147483647.
  return static_cast<int>(std::clamp<int64_t>(
      int64_t{centre} + offset, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

DS_ClockConstructor::DS_ClockConstructor() {
  mesh = DS_MeshFile(u"glimres.dll", 70);
  picture = BuiltinPicture(kClockDialPicture);
  size.SetValue(400);
  clockRect.extra1.RawValue() = static_cast<int>(SceneWidth() / 2);
  clockRect.extra2.RawValue() = static_cast<int>(SceneHeight() / 2);
  controls_.Watch(&DS_ClockConstructor::OnDialChanged, picture);
}

// The parts pointer and the watched flag are left out, so a copy starts with null parts and has to
// call WatchDial for itself.
DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : DS_IOF_Item(),
      DS_3D_Obj_Ctrl(other),
      clockRect(other.clockRect),
      handsPicture(other.handsPicture) {
  // Callbacks are bound to one object, so the copy registers its own picture with its own set.
  controls_.Watch(&DS_ClockConstructor::OnDialChanged, picture);
}

DS_ClockConstructor::~DS_ClockConstructor() = default;

bool DS_ClockConstructor::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_ClockConstructor", kVersion);
  WriteMediaRectangle(archive, clockRect);
  WriteImageLink(archive, handsPicture);
  return DS_3D_Obj_Ctrl::Save(archive);
}

bool DS_ClockConstructor::ReadBody(DS_IOF_Archive& archive, uint32_t /*version*/) {
  // The fields are read in the order Save writes them, and the base record follows with a header
  // and version of its own.
  ReadMediaRectangle(archive, clockRect);
  ReadFileLink(archive, handsPicture);
  return DS_3D_Obj_Ctrl::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_ClockConstructor::LoadParts(std::vector<MeshPart>& out) {
  out.resize(2);
  LoadPart(out[0], mesh, picture, true);
  LoadPart(out[1], mesh, handsPicture, true);
  // Only the address is kept, so the caller's vector must outlive any later change of the dial
  // picture.
  parts = &out;
}

void DS_ClockConstructor::AttachControllers(std::list<TransformNode*>& roots,
                                            std::vector<MeshPart>& out) {
  AttachRootsAndChildren(roots, out);
}

FrameTree DS_ClockConstructor::BuildFrameTree() {
  FrameTree root(new TransformNode);
  root->local = ScalingMatrix(0.01f, 0.01f, 0.01f) * RotationXDegrees(90.0f);
  root->modifier = std::make_unique<AC_Static>(this);
  // The hands stand along +z of the plate, which the root turns to point up the screen.
  const struct {
    float length, offset;
    bool hour;
  } hands[] = {{0.3f, 10.0f, true}, {0.38f, 13.0f, false}};
  for (const auto& hand : hands) {
    auto node = std::make_unique<TransformNode>();
    // Scaling comes before the translation, so the offset is not shortened by the hand's length.
    // The root's 0.01 does apply to it: 10 becomes 0.1.
    node->local =
        ScalingMatrix(0.01f, 1.0f, hand.length) * TranslationMatrix(0.0f, 0.0f, hand.offset);
    node->modifier = std::make_unique<AC_ClockArrow>(hand.hour);
    AdoptChild(*root, std::move(node));
  }
  return root;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ClockConstructor::Clone() const {
  return std::make_unique<DS_ClockConstructor>(*this);
}

void DS_ClockConstructor::ViewQuad(QuadCorners& out) {
  out.SetRect(
      static_cast<float>(clockRect.xMin.Value()), static_cast<float>(clockRect.yMin.Value()),
      static_cast<float>(clockRect.xMax.Value()), static_cast<float>(clockRect.yMax.Value()));
}

bool DS_ClockConstructor::HitTest(float x, float y) {
  const RenderContext* context = RenderContextTlsSlot::Get();
  // A thread without a render context has no inverse view to map the point with, so the answer is
  // a miss.
  return context != nullptr && clockRect.HitTest(x, y, context->inverseView);
}

void DS_ClockConstructor::WatchDial() {
  if (dialWatched_) return;
  dialWatched_ = true;
  controls_.Watch(&DS_ClockConstructor::PlaceDialBounds, size);
  controls_.Watch(&DS_ClockConstructor::PlaceDialBounds, clockRect);
}

void DS_ClockConstructor::PlaceDialBounds() {
  // Halving drops the odd pixel: size 401 about centre 500 gives half 200 and bounds 300 to 700.
  const int64_t half = size.Value() / 2;
  // The stores are silent because this method itself answers changes of clockRect.
  clockRect.xMin.SetValueSilently(BoundAt(clockRect.extra1.Value(), -half));
  clockRect.xMax.SetValueSilently(BoundAt(clockRect.extra1.Value(), half));
  clockRect.yMin.SetValueSilently(BoundAt(clockRect.extra2.Value(), -half));
  clockRect.yMax.SetValueSilently(BoundAt(clockRect.extra2.Value(), half));
}

void DS_ClockConstructor::OnDialChanged() {
  if (parts != nullptr && !parts->empty()) LoadPart((*parts)[0], mesh, picture, true);
}
