#pragma once

#include <cstdint>
#include <memory>

#include "core/param/media_param_t.h"
#include "renderers/brush/ds_fx_constructor.h"

// Blurs the picture inside its mask by up to its radius in pixels, pulsing by a wave: down the
// picture into a target the renderer lends it (DS_2D_Light::LendTargets), across it into the
// next, and back onto the canvas. When no targets can be lent it lays the picture below back as
// it is.
class DS_BlureFX : public DS_FX_Constructor {
 public:
  static constexpr uint32_t kVersion = 1;

  // Speed factor 0.04.
  DS_BlureFX();
  DS_BlureFX(const DS_BlureFX& other) = default;

  // "DS_BlureFX" version 1: radius, pulse mode, then the "DS_FX_Constructor" record.
  bool Save(DS_IOF_Archive& archive) const override;
  // Any version: both stored straight.
  bool ReadBody(DS_IOF_Archive& archive, uint32_t version);
  bool KindQuery() const override { return false; }

  // Three passes: "Radius" = radius x the timeline value x the pulse ((wave of type pulse mode
  // + 1) / 2 + 1 / 2), "Mask", "Background" = the picture drawn so far, "WorldViewProj",
  // "PixelSize" = (0, 1 / picture height), technique "BlurPassBG" (mode 0) or "BlurPass", into
  // the first lent target; "Background" = that result and "PixelSize" = (1 / picture width, 0)
  // into the next; then "FinalPass" with that result onto the canvas.
  void Draw(DS_2D_Light& canvas) override;
  std::unique_ptr<DS_FX_Constructor> Clone() const override {
    return std::make_unique<DS_BlureFX>(*this);
  }

  MediaParamT<unsigned> radius{0};
  MediaParamT<int> pulseMode{0};
};
