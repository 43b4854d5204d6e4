/*
 * Emits particles outwards from a ring segment and gives the cell centres of a polar lattice over
 * it. Directions are kept in degrees and mirrored in y on use: emission takes 360 - d, the lattice
 * subtracts the sine, so both place the same sector on the same side.
 */
#include "geometry/figure/zkw_vfigure_sector.h"

#include <cmath>

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "platform/math/d3dx_math.h"

namespace {

// The unit vector at `degrees`, measured from +x towards +y.
D3DXVECTOR3 UnitAt(float degrees) {
  const float a = DegreesToRadiansFactor(degrees);
  return {std::cos(a), std::sin(a), 0.0f};
}

}  // namespace

bool ZKW_VFigure_Sector::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_VFigure_Sector", 1);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(innerRadius.Value());
  io.WriteUInt32(radius.Value());
  io.WriteUInt32(sector.Value());
  io.WriteUInt32(sector.spread.Value());
  return ZKW_VFigure::Save(archive);
}

void ZKW_VFigure_Sector::ReadBody(DS_IOF_Archive& archive, uint32_t /*version*/) {
  DS_IOF_Virtual& io = archive.io();
  io.ReadUInt32(innerRadius.RawValue());
  io.ReadUInt32(radius.RawValue());
  io.ReadUInt32(sector.RawValue());
  // Reading into the raw value skips the update that SetValue triggers, so the derived vectors are
  // refreshed explicitly.
  sector.Recompute();
  io.ReadUInt32(sector.spread.RawValue());
  ReadBase(archive);
}

void ZKW_VFigure_Sector::EmitPointAndDirection(D3DXVECTOR3* point, D3DXVECTOR3* direction,
                                               bool spin) {
  const float outer = static_cast<float>(radius.Value());
  float rho = 0.0f;
  // A zero radius would divide by zero below; rho then stays 0 and particles start at the
  // position.
  if (radius.Value() != 0) {
    // Even over the ring's area: rho^2 spread evenly between Ri^2 and R^2.
    const float q = static_cast<float>(innerRadius.Value()) / outer;
    // With inner radius 0 and outer radius 10, a draw of 0.25 gives 5, since a quarter of the
    // disc's area lies within half its radius.
    rho = outer * std::sqrt(q * q + (1.0f - q * q) * crt_rand_unit());
  }
  const float d = static_cast<float>(sector.Value());
  const float a = static_cast<float>(sector.spread.Value());
  const float s = -a + 2 * a * crt_rand_unit();
  // s covers -a..a and is halved here: d = 90 and a = 60 give angles from 240 to 300 degrees,
  // centred on -y.
  D3DXVECTOR3 unit = UnitAt((360.0f - d) - s / 2);
  if (spin) {
    const float turn = -a + 2 * a * crt_rand_unit();
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, DegreesToRadiansFactor((360.0f - d) - turn / 2));
    // The unit vector is turned before the position is added, so the spin is about the sector's
    // own centre.
    D3DXVec3TransformCoord(&unit, &unit, &m);
  }
  *direction = unit;
  *point += Center() + rho * unit;
}

D3DXVECTOR3* ZKW_VFigure_Sector::GridPoint(D3DXVECTOR3* out, unsigned index, unsigned rows,
                                           unsigned columns) {
  // Must come before the divisions and the remainder by `rows` and `columns` below.
  if (EmptyLattice(out, rows, columns)) return out;
  const float inner = static_cast<float>(innerRadius.Value());
  const float outer = static_cast<float>(radius.Value());
  const float a = static_cast<float>(sector.spread.Value());
  // Row and column as floats, so that an index past the lattice extends it instead of wrapping.
  const float row = static_cast<float>(index / columns);
  const float column = static_cast<float>(index % columns);
  // Radii 20 to 100 in 4 rows give rings 20 deep with centres at 90, 70, 50 and 30.
  const float r = inner + (outer - inner) / static_cast<float>(rows) *
                              ((static_cast<float>(rows) - row) - 0.5f);
  // D = 90 with a spread of 60 in 3 columns gives 70, 90 and 110 degrees.
  const float theta = DegreesToRadiansFactor(static_cast<float>(sector.Value()) - a / 2 +
                                             a / static_cast<float>(columns) * (column + 0.5f));
  const D3DXVECTOR3& c = Center();
  *out = {c.x + r * std::cos(theta), c.y - r * std::sin(theta), c.z + 0.0f * r};
  return out;
}
