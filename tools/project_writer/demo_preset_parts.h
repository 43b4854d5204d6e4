#pragma once

#include <memory>
#include <utility>

#include "core/ds_safe_ptr.h"
#include "particles/behaviour/sources/zkw_ptclsys_geometry.h"
#include "particles/tree/preset/pstree_node.h"

// Parts that the demo's preset slides build their trees from.
namespace demo_preset {

// `source` at a size of 100 %, as a node's geometry.
template <class Source>
DS_SafePtr<ZKW_PtclSys_Geometry> Sized(std::unique_ptr<Source> source) {
  source->size.value.SetValue(100);
  return DS_SafePtr<ZKW_PtclSys_Geometry>(std::move(source));
}

// Adds `child` to the children of `parent`.
inline void Add(ZKW_PSTree_Node& parent, std::unique_ptr<ZKW_PSTree_Node> child) {
  parent.AddChild(DS_SafePtr<ZKW_PSTree_Node>(std::move(child)));
}

}  // namespace demo_preset
