#pragma once

#include <initializer_list>
#include <vector>

#include "core/registry/class_registries.h"

// A test program's class registries are filled once, before its first test (tests/test_main.cpp):
// with the class list of every library the program links, which the build names
// (scene_test_classes in cmake/Areas.cmake), and the lists of the tests' own kinds, each of which
// enters itself here with a TestClassList beside the kind. So no test file registers, and what
// one holds cannot change what another meets, whatever order the tests run in.

inline std::vector<ClassList>& TestClassLists() {
  static std::vector<ClassList> lists;
  return lists;
}

// Enters a list of the tests' own kinds: `inline const TestClassList kX{RegisterXClasses};`.
struct TestClassList {
  explicit TestClassList(ClassList list) { TestClassLists().push_back(list); }
};

// Fills the registries with `libraries` and the tests' own lists, and seals them.
inline void RegisterTestClasses(std::initializer_list<ClassList> libraries) {
  std::vector<ClassList> lists(libraries);
  lists.insert(lists.end(), TestClassLists().begin(), TestClassLists().end());
  RegisterClasses(lists);
}
