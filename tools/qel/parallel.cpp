/*
 * Keeps per-record output apart and runs batches on a fixed set of threads. A thread-local pointer
 * sends PrintOut to the current record's buffer, and FlushRecordPrint later writes that buffer to
 * the real streams. BatchPool threads sleep on FWake under FLock until Start publishes a work
 * pointer, a count and a new generation. Each thread claims indexes under the lock, runs the work
 * unlocked and counts finished items. Wait sleeps on FDone until every item has finished, then
 * rethrows the first error.
 */
#include "parallel.h"

#include <iostream>

namespace qel::tool {
namespace {

// thread_local, so each worker sends its output to its own record without locking.
thread_local RecordPrint* tCapture = nullptr;

}  // namespace

void CaptureRecordPrint(RecordPrint* P) noexcept { tCapture = P; }

RecordPrint* CapturedRecordPrint() noexcept { return tCapture; }

void FlushRecordPrint(RecordPrint& P) {
    // Out is written before Err; cerr is flushed so the record's messages come out when its batch
    // is flushed.
    if (!P.Out.empty()) std::cout.write(P.Out.data(), static_cast<std::streamsize>(P.Out.size()));
    if (!P.Err.empty()) {
        std::cerr.write(P.Err.data(), static_cast<std::streamsize>(P.Err.size()));
        std::cerr.flush();
    }
    P.Clear();
}

void PrintOut(std::string_view Text) {
    if (tCapture != nullptr)
        tCapture->Out.append(Text);
    else
        std::cout.write(Text.data(), static_cast<std::streamsize>(Text.size()));
}

std::int32_t DefaultJobs() noexcept {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the core count is unknown; one thread is used then.
    return n == 0 ? 1 : static_cast<std::int32_t>(n);
}

std::int32_t ChosenThreads(std::int32_t Requested) noexcept {
    return Requested > 0 ? Requested : DefaultJobs();
}

BatchPool::BatchPool(std::int32_t Threads) {
    // Each thread enters Loop at once and sleeps there until Start.
    for (std::int32_t i = 0; i < Threads; ++i) FThreads.emplace_back([this] { Loop(); });
}

BatchPool::~BatchPool() {
    {
        // FQuit is set under the lock so no thread can check its wait condition and then miss the
        // wake-up.
        std::lock_guard<std::mutex> hold(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads) t.join();
}

void BatchPool::Start(std::size_t Count, const std::function<void(std::size_t)>& Work) {
    {
        std::lock_guard<std::mutex> hold(FLock);
        // Only the address is kept, so Work must outlive the batch; Wait clears it.
        FWork = &Work;
        FCount = Count;
        FNext = FFinished = 0;
        // With Count 0 no thread runs anything, and Wait returns at once because FFinished equals
        // FCount (both 0).
        ++FGeneration;
    }
    FWake.notify_all();
}

void BatchPool::Wait() {
    std::unique_lock<std::mutex> hold(FLock);
    FDone.wait(hold, [this] { return FFinished == FCount; });
    FWork = nullptr;
    if (FError) {
        std::exception_ptr e = FError;
        FError = nullptr;
        std::rethrow_exception(e);
    }
}

void BatchPool::Loop() {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(FLock);
    for (;;) {
        // A thread wakes only for a generation it has not yet worked on that still has unclaimed
        // items, or to quit.
        FWake.wait(hold, [&] { return FQuit || (FGeneration != seen && FNext < FCount); });
        if (FQuit) return;
        while (FNext < FCount) {
            // Claimed under the lock, so each index runs exactly once.
            const std::size_t i = FNext++;
            const auto* work = FWork;
            // The lock is released while the item runs, so other threads can claim indexes in
            // parallel.
            hold.unlock();
            std::exception_ptr error;
            try {
                (*work)(i);
            } catch (...) {
                error = std::current_exception();
            }
            hold.lock();
            // Only the first exception is kept; later ones are dropped, and the remaining items
            // still run.
            if (error && !FError) FError = error;
            // The thread that finishes the last item wakes Wait.
            if (++FFinished == FCount) FDone.notify_all();
        }
        seen = FGeneration;
    }
}

}  // namespace qel::tool
