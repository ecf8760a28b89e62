/*
 * Polls the watched files on a thread of its own and queues changed paths for the main thread.
 * paths, stamps and changed are shared under the mutex. pending lets takeFileChanges skip the lock
 * when nothing is queued, and stop ends the loop. startFileWatch stamps the paths before the
 * thread starts, so the first poll compares against them.
 */
#include "platform/file_watch.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace velmora {

namespace {

constexpr std::chrono::milliseconds kPollInterval{100};
constexpr std::chrono::milliseconds kQuietTime{250};

void watchLoop(FileWatch* watch) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> dirty;
    // Any file's change resets this, so the quiet time covers all files together. With changes
    // seen at 0 and 200 ms, the handover waits for the first poll at least 450 ms in.
    Clock::time_point lastChange;
    while (!watch->stop.load()) {
        std::this_thread::sleep_for(kPollInterval);
        {
            std::lock_guard<std::mutex> lock(watch->mutex);
            for (size_t i = 0; i < watch->paths.size(); ++i) {
                const FileStamp stamp = fileStamp(watch->paths[i]);
                if (stamp == watch->stamps[i]) continue;
                watch->stamps[i] = stamp;
                lastChange = Clock::now();
                if (std::find(dirty.begin(), dirty.end(), watch->paths[i]) == dirty.end())
                    dirty.push_back(watch->paths[i]);
            }
            if (dirty.empty() || Clock::now() - lastChange < kQuietTime) continue;
            for (std::string& path : dirty) {
                if (std::find(watch->changed.begin(), watch->changed.end(), path) ==
                    watch->changed.end())
                    watch->changed.push_back(std::move(path));
            }
            dirty.clear();
            watch->pending.store(true);
        }
    }
}

} // namespace

void setWatchedFiles(FileWatch& watch, const std::vector<std::string>& paths,
                     const std::vector<std::pair<std::string, FileStamp>>& known) {
    std::unordered_map<std::string, FileStamp> reference(known.begin(), known.end());
    std::vector<FileStamp> stamps;
    stamps.reserve(paths.size());
    std::lock_guard<std::mutex> lock(watch.mutex);
    for (size_t i = 0; i < watch.paths.size(); ++i)
        reference.emplace(watch.paths[i], watch.stamps[i]);
    for (const std::string& path : paths) {
        const auto found = reference.find(path);
        stamps.push_back(found != reference.end() ? found->second : fileStamp(path));
    }
    watch.paths = paths;
    watch.stamps = std::move(stamps);
}

void startFileWatch(FileWatch& watch, const std::vector<std::string>& paths) {
    setWatchedFiles(watch, paths);
    watch.stop.store(false);
    watch.thread = std::thread(watchLoop, &watch);
}

bool takeFileChanges(FileWatch& watch, std::vector<std::string>& out) {
    // This is read without the lock, so a frame with nothing queued neither blocks nor touches the
    // list.
    if (!watch.pending.load()) return false;
    std::lock_guard<std::mutex> lock(watch.mutex);
    watch.pending.store(false);
    // The swap hands over the queued paths. Whatever out held before lands in changed and is
    // cleared.
    out.swap(watch.changed);
    watch.changed.clear();
    return !out.empty();
}

void stopFileWatch(FileWatch& watch) {
    watch.stop.store(true);
    if (watch.thread.joinable()) watch.thread.join();
}

} // namespace velmora
