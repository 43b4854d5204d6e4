// The project fuzz target's inputs, its templates and the seeds make_fuzz_seeds writes for it,
// hold a record of every kind a project stores, so that the search starts from each kind's
// record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/archive/ds_iof_w.h"
#include "core/registry/class_registries.h"
#include "fuzz/project_templates.h"
#include "fx/fx_class_list.h"
#include "player/entry/program_class_lists.h"
#include "tools/fuzz_seeds/fuzz_seeds.h"

namespace {

// Whether one of `inputs` holds a record of class `name`: its header begins with the name as the
// archive writes wide strings.
bool HoldsRecordOf(const std::vector<std::vector<uint8_t>>& inputs, std::u16string_view name) {
  DS_IOF_W writer;
  writer.WriteWideString(zkw_string(name));
  const std::vector<uint8_t> header = writer.TakeBytes();
  return std::any_of(inputs.begin(), inputs.end(), [&](const std::vector<uint8_t>& bytes) {
    return std::search(bytes.begin(), bytes.end(), header.begin(), header.end()) != bytes.end();
  });
}

class ProjectFuzzInputsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterProgramClasses();
    templates_ = TemplateProjects();
    for (fuzz_seeds::Seed& seed : fuzz_seeds::ProjectSeeds())
      seeds_.push_back(std::move(seed.bytes));
  }

  static inline std::vector<std::vector<uint8_t>> templates_;
  static inline std::vector<std::vector<uint8_t>> seeds_;
};

TEST_F(ProjectFuzzInputsTest, HoldARecordOfEverySceneObjectAndRendererKind) {
  struct Family {
    const char* name;
    std::vector<zkw_string> kinds;
  };
  for (const Family& family : {Family{"scene object", GetObjectRegistry().Names()},
                               Family{"renderer", GetRendererRegistry().Names()}}) {
    for (const zkw_string& kind : family.kinds) {
      EXPECT_TRUE(HoldsRecordOf(templates_, kind) || HoldsRecordOf(seeds_, kind))
          << ToUtf8(kind) << ", a " << family.name
          << " kind, has a record in neither the templates (fuzz/project_templates.cpp) nor the "
             "seeds (tools/fuzz_seeds/project_seeds.cpp)";
    }
  }
}

TEST_F(ProjectFuzzInputsTest, TheTemplatesAndTheSeedsEachHoldEveryBrushKind) {
  for (const BrushKind& kind : BrushKinds()) {
    EXPECT_TRUE(HoldsRecordOf(templates_, kind.className))
        << ToUtf8(kind.className) << " is on no template";
    EXPECT_TRUE(HoldsRecordOf(seeds_, kind.className))
        << ToUtf8(kind.className) << " is in no seed";
  }
}

}  // namespace
