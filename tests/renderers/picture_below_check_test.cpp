#include "renderers/light/picture_below_check.h"

#include <gtest/gtest.h>

#include "core/scene/zkw_render_obj.h"
#include "platform/stderr_capture.h"

namespace renderer_test {
namespace {

class SwitchingObject : public ZKW_RenderObj {
 public:
  SwitchingObject() : ZKW_RenderObj(nullptr) {}
  void Update(float) override {}
};

// The default handler's line starts as every line of the player: a Release build writes it once
// however often the object breaks the contract and draws on; a Debug build ends with it.
TEST(PictureBelowCheck, TheDefaultLineIsTheProgramsOwn) {
  const SwitchingObject object;
#ifdef NDEBUG
  constexpr char kLine[] =
      "Vornview: Picture-below contract broken: object renderer_test::(anonymous "
      "namespace)::SwitchingObject announced 1 reader(s) of the picture below but switched the "
      "target 0 time(s)\n";
  StderrCapture capture;
  CheckPictureBelowContract(object, true, 1, 0);
  CheckPictureBelowContract(object, true, 1, 0);
  EXPECT_EQ(capture.Take(), kLine);
#else
  EXPECT_DEATH(CheckPictureBelowContract(object, true, 1, 0),
               "^Vornview: Picture-below contract broken: object .*SwitchingObject announced 1 ");
#endif
}

}  // namespace
}  // namespace renderer_test
