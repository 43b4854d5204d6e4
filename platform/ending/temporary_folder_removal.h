#pragma once

#include <limits.h>
#include <sys/types.h>

#include <atomic>
#include <string_view>

namespace ending {

// A temporary folder as an ending sees it, from any thread: an ending removes the files its owner
// made in it, and the folder when nothing else is left in it. The owner publishes the folder's
// path before it makes the folder, and makes the folder and each file under a Making, which the
// removal waits for; once removed, nothing is made in it any more.
class RemovableFolder {
 public:
  // `isOwnFile` tells the names of the owner's files from others; it runs in the ending and must be
  // safe in a signal handler.
  explicit RemovableFolder(bool (*isOwnFile)(const char* name)) noexcept;
  // No longer the player's folder (see MarkAsThePlayers).
  ~RemovableFolder();
  RemovableFolder(const RemovableFolder&) = delete;
  RemovableFolder& operator=(const RemovableFolder&) = delete;

  // The folder's path, given before the folder is made: an ending between the two removes it all
  // the same. A path too long to keep is not published.
  void Publish(std::string_view path) noexcept;
  // There is no folder (any more): an ending has nothing to remove.
  void Unpublish() noexcept;

  // Held by a thread while it makes a file or the folder, so that RemoveNow on another thread
  // waits until the new entry can be seen. False once the folder was removed. Within one held on
  // the same thread it holds nothing of its own.
  class Making {
   public:
    explicit Making(RemovableFolder& folder) noexcept;
    ~Making();
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    explicit operator bool() const { return held_; }

   private:
    RemovableFolder& folder_;
    bool held_ = false;
    bool owner_ = false;
  };

  // For an ending: nothing is made here any more (a later Making is false), and every file of the
  // owner's goes, with the folder when nothing else is left in it. A file being made on another
  // thread is waited for, kMakingFileWait at most, so that none is made after the folder was read.
  // Safe in a signal handler, on any thread.
  void RemoveNow() noexcept;

  // This is the player's temporary folder, which RemovePlayersFolderNow removes, until it goes.
  void MarkAsThePlayers() noexcept;

 private:
  static constexpr pid_t kClosed = -1;

  bool (*isOwnFile_)(const char* name);
  char path_[PATH_MAX] = {};
  std::atomic<bool> known_ = false;  // path_ names the folder, made or about to be
  // The process that named it: a process forked from that one (a test's child) shares the name
  // but not the folder's use, and leaves it alone.
  std::atomic<pid_t> process_ = 0;
  std::atomic<pid_t> maker_ = 0;  // a thread making a file or the folder; 0; or kClosed
};

// RemoveNow for the player's temporary folder, when there is one: every ending of the player calls
// it. Safe in a signal handler, on any thread.
void RemovePlayersFolderNow() noexcept;

}  // namespace ending
