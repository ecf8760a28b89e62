/*
 * Runs one process-wide picture prefetch: a single Prefetch record, guarded by its one mutex and
 * woken through one condition variable, holds the jobs in request order and a map from path to job
 * index. Workers claim queued jobs in that order, decode outside the lock and store each result as
 * Done. decodePicture returns a finished result, waits for a running one, or claims and decodes a
 * queued one itself. Results not yet taken count against a byte budget that pauses the workers,
 * and finishImagePrefetch stops and joins them and resets every field, so the next
 * startImagePrefetch, which ends any earlier run first, begins clean.
 */
#include "platform/image_prefetch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/load_times.h"

namespace velmora {

// --- types --------------------------------------------------------------------------------------

namespace {

// Decoded pixels not yet taken that the workers may hold before they wait for the taker.
constexpr size_t kHeldBytesBudget = size_t{256} << 20;
constexpr unsigned kMaxWorkers = 4;

enum class JobState { Queued, Running, Done };

struct PictureJob {
    std::string path;
    JobState state = JobState::Queued;
    // Set once the main thread has taken the result; until then its bytes count in heldBytes. The
    // image stays after taking, so a second take gets another copy.
    bool taken = false;
    DecodedImage image;
};

struct Prefetch {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<PictureJob> jobs;
    std::unordered_map<std::string, size_t> byPath;
    size_t next = 0;      // the first job no one has begun
    size_t heldBytes = 0; // decoded and not yet taken
    bool stopping = false;
    std::vector<std::thread> workers;
};

Prefetch& prefetch() {
    static Prefetch state;
    return state;
}

// --- internal helpers ---------------------------------------------------------------------------

// The next queued job, marked running; jobs.size() when none is left or the run stops.
size_t claimNextJob(Prefetch& p, std::unique_lock<std::mutex>& held) {
    for (;;) {
        while (p.next < p.jobs.size() && p.jobs[p.next].state != JobState::Queued) ++p.next;
        if (p.stopping || p.next >= p.jobs.size()) return p.jobs.size();
        // The budget is checked only before a job starts, so heldBytes can run past it by the
        // pictures being decoded at that moment.
        if (p.heldBytes < kHeldBytesBudget) break;
        p.changed.wait(held);
    }
    p.jobs[p.next].state = JobState::Running;
    return p.next++;
}

void finishJob(Prefetch& p, size_t index, DecodedImage image, double seconds, bool worker) {
    std::lock_guard<std::mutex> guard(p.lock);
    PictureJob& job = p.jobs[index];
    job.image = std::move(image);
    job.state = JobState::Done;
    if (!job.taken) p.heldBytes += job.image.pixels.size();
    LoadTimes& times = loadTimes();
    (worker ? times.workerDecodeSeconds : times.decodeSeconds) += seconds;
    ++times.picturesDecoded;
    // Wakes a taker waiting on this job; workers waiting on the budget recheck it and sleep again
    // if it is still full.
    p.changed.notify_all();
}

void runWorker() {
    Prefetch& p = prefetch();
    for (;;) {
        size_t index = 0;
        std::string path;
        {
            std::unique_lock<std::mutex> held(p.lock);
            index = claimNextJob(p, held);
            if (index >= p.jobs.size()) return;
            // The path is copied so that nothing of the shared record is read once the lock is
            // released.
            path = p.jobs[index].path;
        }
        const uint64_t began = clockTicks();
        DecodedImage image = decodeImageFile(path);
        finishJob(p, index, std::move(image), clockSeconds(began, clockTicks()), true);
    }
}

DecodedImage decodeNow(Prefetch& p, const std::string& path) {
    const uint64_t began = clockTicks();
    DecodedImage image = decodeImageFile(path);
    const double seconds = clockSeconds(began, clockTicks());
    // Workers of a running prefetch count into the same record.
    std::lock_guard<std::mutex> guard(p.lock);
    LoadTimes& times = loadTimes();
    times.decodeSeconds += seconds;
    ++times.picturesDecoded;
    return image;
}

} // namespace

// --- public functions ---------------------------------------------------------------------------

void startImagePrefetch(const std::vector<std::string>& paths) {
    finishImagePrefetch();
    Prefetch& p = prefetch();
    for (const std::string& path : paths) {
        if (path.empty() || p.byPath.count(path) != 0) continue;
        p.byPath.emplace(path, p.jobs.size());
        p.jobs.push_back(PictureJob{path, JobState::Queued, false, DecodedImage{}});
    }
    if (p.jobs.empty()) return;
    // hardware_concurrency may answer 0, which max raises to 1. 8 cores give 7 workers, clamped to
    // 4; 2 cores give 1; 1 core gives 0, raised to 1. There are never more workers than pictures.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = std::clamp(cores - 1, 1u, kMaxWorkers);
    const size_t count = std::min<size_t>(workers, p.jobs.size());
    // Without threads (the process may be at its limit) every picture is decoded where it is taken.
    try {
        // If a thread cannot be created, those already started keep working and the rest of the
        // queue is decoded by decodePicture.
        for (size_t i = 0; i < count; ++i) p.workers.emplace_back(runWorker);
    } catch (const std::system_error&) {
    }
}

DecodedImage decodePicture(const std::string& path) {
    Prefetch& p = prefetch();
    std::unique_lock<std::mutex> held(p.lock);
    auto found = p.byPath.find(path);
    // A path not in this prefetch, or one asked for after it finished, is decoded right away,
    // outside the lock.
    if (found == p.byPath.end()) {
        held.unlock();
        return decodeNow(p, path);
    }
    const size_t index = found->second;
    if (p.jobs[index].state == JobState::Queued) {
        // Not begun: decoding it here is quicker than waiting behind the queue.
        p.jobs[index].state = JobState::Running;
        held.unlock();
        const uint64_t began = clockTicks();
        DecodedImage image = decodeImageFile(path);
        finishJob(p, index, std::move(image), clockSeconds(began, clockTicks()), false);
        held.lock();
    } else if (p.jobs[index].state == JobState::Running) {
        const uint64_t began = clockTicks();
        // The wait releases the lock and resumes once finishJob has marked the job Done.
        p.changed.wait(held, [&] { return p.jobs[index].state == JobState::Done; });
        loadTimes().decodeWaitSeconds += clockSeconds(began, clockTicks());
    }
    PictureJob& job = p.jobs[index];
    if (!job.taken) {
        job.taken = true;
        // Lowering heldBytes can let a worker held by the budget start again.
        p.heldBytes -= job.image.pixels.size();
        p.changed.notify_all();
    }
    // Returns a copy; the pixels stay held until finishImagePrefetch.
    return job.image;
}

void finishImagePrefetch() {
    Prefetch& p = prefetch();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        // Workers waiting on the budget wake, see stopping and return; a worker already decoding
        // finishes its job before the join returns.
        p.stopping = true;
        p.changed.notify_all();
    }
    for (std::thread& worker : p.workers) worker.join();
    p.workers.clear();
    p.jobs.clear();
    p.byPath.clear();
    p.next = 0;
    p.heldBytes = 0;
    // Cleared last, after every worker is joined, so no worker sees a reset record.
    p.stopping = false;
}

} // namespace velmora
