/*
 * Releases the render target and makes it again at its stored size, with its budget weight set
 * anew.
 */
#include "player/render/prerender_surface.h"

#include "player/render/render_target_set.h"

void ZKW_PrerenderSurface::OnResetDevice() {
  OnLostDevice();
  texture = MakeRenderTarget(width, height);
  if (texture) texture->SetCountedAsBackBuffer(countedAsBackBuffer);
}
