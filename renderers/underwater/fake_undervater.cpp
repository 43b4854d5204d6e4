/*
 * Pairs the base renderer with an embedded brush: saving, loading, preparing and ticking go to
 * both. Compose then takes the finished offscreen picture and draws it through the brush.
 */
#include "renderers/underwater/fake_undervater.h"

#include "core/param/param_reads.h"
#include "core/startup/thread_slots.h"
#include "player/render/render_context.h"

bool FakeUndervater::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"FakeUndervater", kVersion);
  effect.Save(archive);
  return DS_2D_Light::Save(archive);
}

void FakeUndervater::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  if (version < 2) {
    ReadChangedUInt32(archive, effect.speed);
    // A stored speed of 30 becomes 15. It is set through the parameter, as the read above is, not
    // as a raw value.
    effect.speed.SetValue(effect.speed.Value() / 2);
  } else {
    effect.ReadBody(archive, ReadBaseHeader(archive));
  }
  DS_2D_Light::ReadBody(archive, ReadBaseHeader(archive));
}

void FakeUndervater::Prepare() {
  DS_2D_Light::Prepare();
  effect.Prepare(effect.DocumentMaskSlot());
}

void FakeUndervater::Update(float t) {
  DS_2D_Light::Update(t);
  effect.Tick(t);
}

void FakeUndervater::Compose(void*) {
  RenderContext* context = RenderContextTlsSlot::Get();
  // Without targets everything was drawn on the frame already. The brush reads the finished
  // picture as the picture below.
  if (const ComRef<gfx::Texture> picture = TakeOffscreenPicture()) {
    const WithoutParallax atPictureDepth(context);
    // Without a loaded effect the picture still has to reach the frame, so it is drawn on the
    // background quad.
    if (effect.effect) {
      effect.Draw(*this);
    } else {
      DrawWithBackgroundQuad(picture.Get());
    }
  }
  if (context != nullptr) context->ApplyAndDrawBars();
}
