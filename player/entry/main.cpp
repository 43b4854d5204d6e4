// The scene player: plays the project file named by its first argument full screen, or its own
// project in a window. Any key closes it.
#include "platform/ending/player_ending.h"
#include "platform/sys/stderr_lines.h"
#include "player/entry/program_class_lists.h"
#include "player/shell/player_window.h"
#include "player/shell/process_memory.h"

int main(int argc, char** argv) {
  ending::InstallEndingSignals();
  sys::TakeLibraryLines();
  ReturnLargeBlocksToTheSystem();
  RegisterProgramClasses();
  return RunPlayer(argc, argv, WhenClosed::EndTheProcess);
}
