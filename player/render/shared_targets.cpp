#include "player/render/shared_targets.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/render/render_target_set.h"

namespace shared_targets {

namespace {

std::vector<ComRef<gfx::Texture>>& Kept() {
  static std::vector<ComRef<gfx::Texture>> kept;
  return kept;
}

// Clears a kept target that holds a picture to transparent black, with the device's render
// target, depth surface and viewport kept: what a new target reads as, and the colour to which
// the passes clear a target that they hand a reader. One without storage holds nothing of
// anyone's and gets its storage when first used, as a new one does.
void ClearForTheNextHolder(gfx::Texture& texture) {
  gfx::Device* device = CurrentDevice();
  if (device == nullptr || !texture.HasStorage()) return;
  ComRef<gfx::Surface> target, depth;
  SaveRenderTargets(target, depth);
  gfx::Viewport viewport;
  const bool viewportKnown = gfx::Succeeded(device->GetViewport(&viewport));
  SetTextureAsTarget(&texture);
  // A depth surface of another size would bound the cleared area.
  device->SetDepthStencilSurface(nullptr);
  device->Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000, 1.0f, 0);
  if (target) device->SetRenderTarget(0, target.Get());
  device->SetDepthStencilSurface(depth.Get());
  if (viewportKnown) device->SetViewport(&viewport);
}

}  // namespace

ComRef<gfx::Texture> Take(uint32_t w, uint32_t h) {
  std::vector<ComRef<gfx::Texture>>& kept = Kept();
  // Targets lost with a device (or of a device that is gone) serve no one.
  std::erase_if(kept, [](const ComRef<gfx::Texture>& t) { return t->IsLost(); });
  // The last given back first: it is the one most likely to have its storage in use already.
  const auto found = std::find_if(kept.rbegin(), kept.rend(), [&](const ComRef<gfx::Texture>& t) {
    return t->Width() == w && t->Height() == h;
  });
  if (found == kept.rend()) return MakeRenderTarget(w, h);
  ComRef<gfx::Texture> taken = std::move(*found);
  kept.erase(std::next(found).base());
  // The target changes hands: what the holder before drew (another slide's picture) goes, so
  // that where the new holder's passes draw nothing they read what they would on a new target.
  // A clear for each target a slide takes when it starts showing, none in its frames after.
  ClearForTheNextHolder(*taken.Get());
  return taken;
}

void GiveBack(ComRef<gfx::Texture> texture) {
  std::vector<ComRef<gfx::Texture>>& kept = Kept();
  if (!texture || texture->IsLost()) return;
  for (const ComRef<gfx::Texture>& t : kept)
    if (t.Get() == texture.Get()) return;
  kept.push_back(std::move(texture));
}

void Clear() {
  Kept().clear();
}

size_t KeptCount() {
  return Kept().size();
}

}  // namespace shared_targets
