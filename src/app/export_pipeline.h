// The export's encoding worker: frames go from the render loop through a bounded queue to one
// thread that writes them (PNG or video, through the sink), so rendering the next frame overlaps
// encoding the last. Frames are written in the order submitted.
//
// Memory stays bounded: the pipeline owns a fixed pool of frame buffers; acquireExportFrame
// waits while every buffer is queued or being written. After a write fails the worker drops
// the frames still coming, so the loop never blocks on it; the loop polls exportPipelineError.
//
// Lifetime: startExportPipeline .. stopExportPipeline, which waits for the queue to empty and
// joins the worker. The sink is used only by the worker in between. Not copyable or movable
// while running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/export_sink.h"

namespace velmora {

struct ExportPipeline {
    ExportSink* sink = nullptr;
    std::vector<ExportFrame> frames; // the pool
    std::vector<int32_t> queue;      // ring of queued pool indices, oldest at `head`
    std::vector<int32_t> idle;       // pool indices free to fill
    int32_t head = 0;
    int32_t queued = 0;
    bool closing = false;
    bool failed = false;
    std::string error;               // the failure's line text, under `lock`
    std::atomic<int32_t> written{0}; // frames the sink has written
    std::mutex lock;
    std::condition_variable changed;
    std::thread worker;
};

// Starts the worker with `capacity` buffers of `frameBytes` each.
void startExportPipeline(ExportPipeline& pipeline, ExportSink& sink, size_t frameBytes,
                         int32_t capacity);

// A free frame to fill, waiting for one when all are in use.
ExportFrame& acquireExportFrame(ExportPipeline& pipeline);

// Queues a frame obtained from acquireExportFrame.
void submitExportFrame(ExportPipeline& pipeline, ExportFrame& frame);

// True, with the error line's text, once a write has failed.
bool exportPipelineError(ExportPipeline& pipeline, std::string& error);

// Waits until every queued frame is written (or dropped after a failure) and stops the worker.
void stopExportPipeline(ExportPipeline& pipeline);

} // namespace velmora
