#pragma once

#include <memory>

#include "core/ds_safe_ptr.h"
#include "geometry/graph/vgraph_line_kinds.h"

// A straight-line graph from `y0` at its start to `y1` at its end, held as profiles hold graphs.
inline DS_SafePtr<ZKW_VGraph> StraightGraph(float y0, float y1) {
  return DS_SafePtr<ZKW_VGraph>(std::make_unique<ZKW_VGraph_StraightLine>(y0, y1));
}
