/*
 * Hands frame buffers from one producer to one worker thread. acquireExportFrame takes a free pool
 * index from idle, submitExportFrame appends it to the ring, and the worker pops the ring's head,
 * writes it through the sink outside the lock, then returns the index to idle. One mutex guards
 * head, queued, idle, closing, failed and error, and one condition variable wakes both sides on
 * every change. startExportPipeline has to run first; stopExportPipeline joins only after the ring
 * drains.
 */
#include "app/export_pipeline.h"

namespace velmora {

namespace {

void runWorker(ExportPipeline* p) {
    std::unique_lock<std::mutex> guard(p->lock);
    for (;;) {
        p->changed.wait(guard, [p] { return p->queued > 0 || p->closing; });
        // Reached with queued zero only once closing is set, so every frame submitted before the
        // stop is still written or skipped.
        if (p->queued == 0) return;
        const int32_t slot = p->queue[static_cast<size_t>(p->head)];
        // After a failure the remaining frames are skipped but still recycled, so
        // acquireExportFrame keeps getting buffers.
        const bool skip = p->failed;
        // The write runs unlocked so the render thread can acquire and submit meanwhile; this slot
        // is in neither idle nor the free part of the ring, so nobody else touches it.
        guard.unlock();

        std::string error;
        const bool ok =
            skip || consumeExportFrame(*p->sink, p->frames[static_cast<size_t>(slot)], error);
        // Skipped frames are not counted, so written holds only frames the sink accepted.
        if (ok && !skip) p->written.fetch_add(1, std::memory_order_release);

        guard.lock();
        if (!ok) {
            p->failed = true;
            p->error = error;
        }
        // Wraps around the ring: with three slots, head 2 advances to 0.
        p->head = (p->head + 1) % static_cast<int32_t>(p->queue.size());
        --p->queued;
        p->idle.push_back(slot);
        p->changed.notify_all();
    }
}

} // namespace

void startExportPipeline(ExportPipeline& p, ExportSink& sink, size_t frameBytes, int32_t capacity) {
    p.sink = &sink;
    const size_t count = static_cast<size_t>(capacity > 0 ? capacity : 1);
    p.frames.assign(count, ExportFrame{});
    p.queue.assign(count, 0);
    p.idle.clear();
    p.idle.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        p.frames[i].pixels.reserve(frameBytes);
        p.idle.push_back(static_cast<int32_t>(count - 1 - i));
    }
    p.head = 0;
    p.queued = 0;
    p.closing = false;
    p.failed = false;
    p.error.clear();
    p.written.store(0);
    p.worker = std::thread(runWorker, &p);
}

ExportFrame& acquireExportFrame(ExportPipeline& p) {
    std::unique_lock<std::mutex> guard(p.lock);
    p.changed.wait(guard, [&p] { return !p.idle.empty(); });
    const int32_t slot = p.idle.back();
    p.idle.pop_back();
    return p.frames[static_cast<size_t>(slot)];
}

void submitExportFrame(ExportPipeline& p, ExportFrame& frame) {
    const int32_t slot = static_cast<int32_t>(&frame - p.frames.data());
    std::lock_guard<std::mutex> guard(p.lock);
    const int32_t size = static_cast<int32_t>(p.queue.size());
    p.queue[static_cast<size_t>((p.head + p.queued) % size)] = slot;
    ++p.queued;
    p.changed.notify_all();
}

bool exportPipelineError(ExportPipeline& p, std::string& error) {
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.failed) error = p.error;
    return p.failed;
}

void stopExportPipeline(ExportPipeline& p) {
    if (!p.worker.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.closing = true;
        p.changed.notify_all();
    }
    p.worker.join();
}

} // namespace velmora
