/*
 * Moves a point of view over a picture and writes the result into the current thread's render
 * context. Enable resets the move, Update advances a private clock and, once that passes
 * switchTime, has PickNextTarget choose where to go next; the shown position is an eased blend
 * between from and to. Each new move starts at the old target, so the motion has no jumps.
 * ApplyView stores the picture size that the later steps work with.
 */
#include "renderers/camera/dsm_camera.h"

#include <algorithm>
#include <cmath>

#include "core/crt_rand.h"
#include "core/float_to_int.h"
#include "core/math/angles.h"
#include "core/param/param_reads.h"
#include "core/param/smart_points.h"
#include "core/scene/scene_services.h"
#include "core/startup/thread_slots.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"
#include "player/render/render_context.h"

namespace {

// A path point's zoom: its percent x 0.01, so that 0 % shrinks the picture to a point (nothing
// divides by it).
float PointZoom(const DX_CamPathPnt& point) {
  return static_cast<float>(point.zoomPercent.Value()) * 0.01f;
}

}  // namespace

DSM_Camera::DSM_Camera() {
  // The raw speed 50 scales to 1.0, so by default the camera clock runs as fast as slide time.
  speed.SetScale(0.02f, 0.0f);
  speed.SetValueSilently(50);
  speed.Recompute();
}

float DSM_Camera::Zoom() const {
  const float z = zoom.Scaled();
  return z != 0.0f && std::isfinite(z) ? z : 1.0f;
}

bool DSM_Camera::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DSM_Camera", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteInt32(mode.Value());
  io.WriteUInt32(frameWidth.Value());
  io.WriteUInt32(frameHeight.Value());
  io.WriteDword(static_cast<uint32_t>(path.Value().size()));
  for (const DS_SafePtr<DX_CamPathPnt>& point : path.Value())
    WriteCamPathPoint(archive, *point);
  io.WriteUInt32(zoom.Value());
  io.WriteUInt32(speed.Value());
  RegisterSavedLinkWithDocument(pictureLink);
  WriteFileLink(archive, pictureLink);
  return true;
}

void DSM_Camera::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  if (version >= 3) {
    io.ReadInt32(mode.RawValue());
    io.ReadUInt32(frameWidth.RawValue());
    io.ReadUInt32(frameHeight.RawValue());
    // A point takes at least its version, position and travel time.
    ReadPointVector<DX_CamPathPnt>(archive, path.RawValue(), 20, ReadCamPathPoint);
  } else {
    // The old flag maps onto the modes: anything but 0 becomes the random drift, mode 1. Frame
    // size and path aren't in these records and keep their present values.
    int32_t drifts = 0;
    io.ReadInt32(drifts);
    mode.RawValue() = drifts != 0 ? 1 : 0;
  }
  // The reads above wrote the raw values directly; this passes them through the parameters' own
  // setters.
  mode.SetValueSilently(mode.Value());
  frameWidth.SetValueSilently(frameWidth.Value());
  frameHeight.SetValueSilently(frameHeight.Value());
  ReadChangedUInt32(archive, zoom);
  ReadChangedUInt32(archive, speed);
  if (version > 1) ReadFileLink(archive, pictureLink);
}

bool DSM_Camera::Enable(bool on, const QuadCorners& view, const Size& picture, int fitMode) {
  const bool was = enabled == 1;
  enabled = on ? 1 : 0;
  // The clock isn't reset, but it never runs below 0, so a switchTime of 0 makes the next Update
  // of a moving camera pick a target at once.
  startTime = switchTime = 0.0f;
  zoomFrom = zoomTo = 1.0f;
  from = to = D3DXVECTOR3(pictureWidth * 0.5f, pictureHeight * 0.5f, 0.0f);
  cursor = 0;
  forward = 1;
  const auto& points = path.Value();
  if (mode.Value() == 2 && !points.empty()) {
    from = to = points.front()->Value();
    zoomFrom = zoomTo = PointZoom(*points.front());
  }
  ApplyView(view, picture, fitMode, false);
  return was;
}

void DSM_Camera::ApplyView(const QuadCorners& view, const Size& picture, int fitMode,
                           bool keepView) {
  pictureWidth = picture.width;
  pictureHeight = picture.height;
  Size shown = picture;
  if (enabled != 0 && fitMode != kFitWholeTarget) {
    // A zoom of 2 on an 800 x 600 picture gives a shown part of 400 x 300. Mode 0 leaves the whole
    // picture.
    if (mode.Value() == 1) {
      shown.width = SaturatingTruncate<uint32_t>(picture.width / Zoom());
      shown.height = SaturatingTruncate<uint32_t>(picture.height / Zoom());
    } else if (mode.Value() == 2) {
      shown = {frameWidth.Value(), frameHeight.Value()};
    }
  }
  if (RenderContext* context = RenderContextTlsSlot::Get())
    context->SetTargetView(view, picture, shown, fitMode, keepView);
}

void DSM_Camera::SetFrameSize(uint32_t width, uint32_t height) {
  frameWidth.SetValue(SaturatingTruncate<uint32_t>(0.8 * width));
  frameHeight.SetValue(SaturatingTruncate<uint32_t>(0.8 * height));
}

void DSM_Camera::Update(float t) {
  // When slide time jumps back, the step becomes 0 instead of negative, so the camera clock
  // doesn't run backwards.
  if (lastTime > t) lastTime = t;
  const float dt = t - lastTime;
  lastTime = t;
  // After a stall of one second the camera moves on by only 0.2 s times the speed, not by a leap.
  lastStep = speed.Scaled() * std::min(dt, 0.2f);
  clock += lastStep;

  const bool moving = mode.Value() != 0 && enabled == 1;
  float x = pictureWidth * 0.5f, y = pictureHeight * 0.5f, z = 1.0f;
  if (moving) {
    if (clock >= switchTime) PickNextTarget(clock);
    // A move without duration (or a clock not yet inside it) shows its target.
    const float span = switchTime - startTime;
    const float ratio = span > 0.0f ? std::clamp((clock - startTime) / span, 0.0f, 1.0f) : 1.0f;
    // Half a cosine wave: the ratio 0.25 gives about 0.15, 0.5 gives 0.5 and 0.75 about 0.85, so
    // moves start and end slowly.
    const float m = (1.0f - std::cos(kPi * ratio)) * 0.5f;
    x = from.x + (to.x - from.x) * m;
    y = from.y + (to.y - from.y) * m;
    if (mode.Value() == 2 && path.Value().size() > 1) z = zoomFrom + (zoomTo - zoomFrom) * m;
  }

  RenderContext* context = RenderContextTlsSlot::Get();
  if (context == nullptr) return;
  context->cameraActive = moving;
  // The camera works in picture units, before the fit: the centre of the part shown is where
  // (x, y) goes and what the zoom pivots about.
  const float hw = context->frameW * 0.5f, hh = context->frameH * 0.5f;
  context->cameraWorld = TranslationMatrix(hw - x, hh - y, 0.0f) *
                         TranslationMatrix(-hw, -hh, 0.0f) * ScalingMatrix(z, z, 1.0f) *
                         TranslationMatrix(hw, hh, 0.0f);
  // The same shift in picture pixels: a view point at x = 300 in a picture 800 wide gives an
  // offset of 100. A camera at rest gives 0.
  context->cameraOffset.x = pictureWidth * 0.5f - x;
  context->cameraOffset.y = pictureHeight * 0.5f - y;
}

void DSM_Camera::PickNextTarget(float now) {
  // The reached target becomes the start; a branch that leaves the target alone therefore holds
  // the camera still.
  from = to;
  zoomFrom = zoomTo;
  startTime = now;
  if (mode.Value() == 1) {
    if (crt_rand() % 2 == 0) {
      switchTime = now + 0.5f;  // a pause: from equals to
      return;
    }
    const float z = Zoom();
    // Keeps the shown part inside the picture for zooms above 1. With a zoom of 1.2 and a width of
    // 1200 the view is 1000 wide and its centre falls between 500 and 700. The move then takes 5
    // to 7 seconds of camera time.
    to.x = ((2.0f * crt_rand_unit() - 1.0f) * (1.0f - z) / z + 1.0f) * pictureWidth * 0.5f;
    to.y = ((2.0f * crt_rand_unit() - 1.0f) * (1.0f - z) / z + 1.0f) * pictureHeight * 0.5f;
    switchTime = 2.0f * crt_rand_unit() + 5.0f + now;
    return;
  }
  const auto& points = path.Value();
  const int count = static_cast<int>(points.size());
  // With fewer than two points switchTime stays behind startTime, so Update sees no span and keeps
  // showing the target. The cursor check covers a path that got shorter during the run.
  if (mode.Value() != 2 || count < 2 || cursor < 0 || cursor >= count) return;
  float time = 0.0f;
  // A travel time belongs to the stretch from its point to the following one, so it is read before
  // stepping forward but after stepping back. Three points are visited as 0, 1, 2, 1, 0, 1.
  if (forward != 0) {
    time = points[cursor]->travelTime.Value();
    ++cursor;
  } else {
    --cursor;
    time = points[cursor]->travelTime.Value();
  }
  switchTime = time + now;
  // Past the last point the camera turns round, and the time read above is replaced by that of the
  // stretch it now travels backwards.
  if (cursor == count) {
    forward = 0;
    cursor = count - 2;
    switchTime = points[cursor]->travelTime.Value() + now;
  }
  // Turning at the first point keeps the backward step from taking the cursor below 0.
  if (cursor == 0) forward = 1;
  to = points[cursor]->Value();
  zoomTo = PointZoom(*points[cursor]);
}
