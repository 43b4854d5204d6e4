/*
 * Picks random points in a rectangle around the position and launches particles along the line
 * from the origin through the picked point. Both emitting methods take the point from RandomOffset
 * and so spend the same first two draws; the direction fallback and the spin may add more. Lattice
 * centres use no draws.
 */
#include "geometry/figure/zkw_vfigure_rect.h"

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "core/math/random_direction.h"
#include "platform/math/d3dx_math.h"

bool ZKW_VFigure_Rect::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_VFigure_Rect", 1);
  archive.io().WriteUInt32(width.Value());
  archive.io().WriteUInt32(height.Value());
  return ZKW_VFigure::Save(archive);
}

void ZKW_VFigure_Rect::ReadBody(DS_IOF_Archive& archive, uint32_t /*version*/) {
  archive.io().ReadUInt32(width.RawValue());
  archive.io().ReadUInt32(height.RawValue());
  ReadBase(archive);
}

D3DXVECTOR3 ZKW_VFigure_Rect::RandomOffset() const {
  const float w = static_cast<float>(width.Value());
  const float h = static_cast<float>(height.Value());
  // Separate statements fix the order of the draws. With w = 10, a draw of 0.25 gives x = -2.5.
  const float x = -w / 2 + w * crt_rand_unit();
  const float y = -h / 2 + h * crt_rand_unit();
  return {x, y, 0.0f};
}

void ZKW_VFigure_Rect::EmitPointAndDirection(D3DXVECTOR3* point, D3DXVECTOR3* direction,
                                             bool spin) {
  D3DXVECTOR3 q = Center() + RandomOffset();
  const float length = D3DXVec3Length(&q);
  if (length > 0.0f) {
    *direction = q / length;
  } else {
    // A 0 x 0 rectangle at the origin ends here: a zero vector has no direction, and dividing by
    // its length would give NaN.
    RandomDirection2D(direction, 1.0f, 0.0f, 360.0f);
  }
  if (spin) {
    D3DXMATRIX turn;
    // q already includes the position, so the turn is about the origin's Y axis; using one matrix
    // for both keeps the direction pointing from the origin to the point.
    D3DXMatrixRotationY(&turn, crt_rand_unit() * kTwoPi);
    D3DXVec3TransformCoord(&q, &q, &turn);
    D3DXVec3TransformCoord(direction, direction, &turn);
  }
  *point += q;
}

void ZKW_VFigure_Rect::AddRandomPoint(D3DXVECTOR3* point) {
  *point += Center() + RandomOffset();
}

D3DXVECTOR3* ZKW_VFigure_Rect::GridPoint(D3DXVECTOR3* out, unsigned index, unsigned rows,
                                         unsigned columns) {
  if (EmptyLattice(out, rows, columns)) return out;
  const D3DXVECTOR3& c = Center();
  const float w = static_cast<float>(width.Value());
  const float h = static_cast<float>(height.Value());
  // With w = 100 and 4 columns a cell is 25 wide, and the centres lie at c.x - 37.5, - 12.5, +
  // 12.5 and + 37.5.
  const float cellW = w / static_cast<float>(columns);
  const float cellH = h / static_cast<float>(rows);
  *out = {static_cast<float>(index % columns) * cellW + c.x - (w - cellW) / 2,
          static_cast<float>(index / columns) * cellH + c.y - (h - cellH) / 2, c.z};
  return out;
}
