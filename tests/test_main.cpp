// The main of every test program: its class registries filled before its first test
// (test_class_lists.h), then its tests.
#include <gtest/gtest.h>

// What the build writes for the program (scene_test_classes in cmake/Areas.cmake).
void RegisterTestProgramClasses();

int main(int argc, char** argv) {
  RegisterTestProgramClasses();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
