// Watching the files of a show for changes while it plays. A thread of its own polls the files'
// stamps (size and modification time) ten times a second and hands a change over only once the
// files have been quiet for a quarter of a second, so an editor that writes a file in several
// steps causes one reload. The main thread takes the changes with takeFileChanges, which neither
// blocks, nor touches a file, nor allocates when nothing changed.
//
// Does not: say what changed inside a file, or follow new files that no one asked for.
// Ownership: the caller owns the FileWatch; stopFileWatch ends the thread (also safe when it was
// never started). The record must not move while the thread runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fs.h"

namespace velmora {

struct FileWatch {
    std::thread thread;
    std::mutex mutex;
    std::atomic<bool> stop{false};
    std::atomic<bool> pending{false};
    // Guarded by mutex.
    std::vector<std::string> paths;
    std::vector<FileStamp> stamps;
    std::vector<std::string> changed;
};

// Starts the thread on these paths (missing files are watched for their creation).
void startFileWatch(FileWatch& watch, const std::vector<std::string>& paths);

// Replaces the watched paths. Call it before the files are read, so that a save landing while
// they are read is a change: a path watched before keeps the stamp it had, one in `known` takes
// the stamp given there (taken before it was read), and the others are stamped now.
void setWatchedFiles(FileWatch& watch, const std::vector<std::string>& paths,
                     const std::vector<std::pair<std::string, FileStamp>>& known = {});

// Moves the paths changed since the last call into `out` (cleared first) and returns true; false
// and nothing else when there is no change.
bool takeFileChanges(FileWatch& watch, std::vector<std::string>& out);

void stopFileWatch(FileWatch& watch);

} // namespace velmora
