// Per-record work on several threads with the output of a single thread: records are read in
// order on one thread, handled in batches on a pool of threads, and what each record printed
// is written in input order, byte for byte as one thread writes it. RunOrdered is the one
// mechanism; every subcommand that handles records on several threads goes through it
// (ForEachStructure in structure_input.h for structure files).
//
// While a thread reads or handles a record, PrintOut, Error and Warning (common.h) append to
// that record's RecordPrint instead of writing to standard output and standard error; the
// reading thread writes the batch out when every record of it is done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qel::tool {

// What one record printed.
struct RecordPrint {
    std::string Out;
    std::string Err;
    void Clear() noexcept {
        Out.clear();
        Err.clear();
    }
};

// Sends this thread's PrintOut, Error and Warning to P (nullptr: to the streams again).
void CaptureRecordPrint(RecordPrint* P) noexcept;
// The capture of this thread, or nullptr.
RecordPrint* CapturedRecordPrint() noexcept;
// Writes P to standard output and standard error and clears it.
void FlushRecordPrint(RecordPrint& P);

// Text for standard output: the record's capture when one is active, else std::cout.
void PrintOut(std::string_view Text);

// The threads the tool uses for per-record work when -j is not given: every core.
std::int32_t DefaultJobs() noexcept;
// The threads -j asks for: N itself, or every core for 0.
std::int32_t ChosenThreads(std::int32_t Requested) noexcept;

// A pool of threads that runs the items of one batch at a time.
class BatchPool {
  public:
    explicit BatchPool(std::int32_t Threads);
    ~BatchPool();
    BatchPool(const BatchPool&) = delete;
    BatchPool& operator=(const BatchPool&) = delete;

    // Runs Work(0) .. Work(Count - 1) on the pool's threads and returns at once; Work must
    // stay alive until Wait returns.
    void Start(std::size_t Count, const std::function<void(std::size_t)>& Work);
    // Waits until the started batch is done; rethrows the first exception of its items.
    void Wait();

  private:
    void Loop();

    std::mutex FLock;
    std::condition_variable FWake, FDone;
    std::vector<std::thread> FThreads;
    const std::function<void(std::size_t)>* FWork = nullptr;
    std::size_t FCount = 0, FNext = 0, FFinished = 0;
    std::uint64_t FGeneration = 0;
    bool FQuit = false;
    std::exception_ptr FError;
};

// Reads items one after another with Read (on the calling thread; false at the end), handles
// each with Handle on Threads threads, and writes what both printed in input order. Slot holds
// one item and its RecordPrint Print. After is called on the calling thread once per item with
// one thread and once per batch with several, when their output is written; reading stops when
// it returns false. With one thread nothing is captured: each item prints as it goes.
template <class Slot, class ReadFn, class HandleFn, class AfterFn>
void RunOrdered(std::int32_t Threads, ReadFn&& Read, HandleFn&& Handle, AfterFn&& After) {
    if (Threads <= 1) {
        Slot slot;
        while (Read(slot)) {
            Handle(slot);
            if (!After()) break;
        }
        return;
    }
    constexpr std::size_t kBatch = 256;
    std::vector<Slot> current(kBatch), next(kBatch);
    RecordPrint tail;  // what reading printed at the end of the input, after every item
    // Fills S with up to its size items; what reading prints goes into each item's capture.
    auto fill = [&](std::vector<Slot>& S) {
        std::size_t n = 0;
        while (n < S.size()) {
            CaptureRecordPrint(&S[n].Print);
            bool more = false;
            try {
                more = Read(S[n]);
            } catch (...) {
                CaptureRecordPrint(nullptr);
                throw;
            }
            CaptureRecordPrint(nullptr);
            if (!more) {
                tail.Err += S[n].Print.Err;
                S[n].Print.Clear();
                break;
            }
            ++n;
        }
        return n;
    };
    BatchPool pool(Threads);
    bool go = true;
    std::size_t n = fill(current);
    while (n > 0) {
        const std::function<void(std::size_t)> work = [&current, &Handle](std::size_t i) {
            CaptureRecordPrint(&current[i].Print);
            try {
                Handle(current[i]);
            } catch (...) {
                CaptureRecordPrint(nullptr);
                throw;
            }
            CaptureRecordPrint(nullptr);
        };
        // While the pool handles this batch, the next one is read.
        pool.Start(n, work);
        std::size_t m = 0;
        try {
            m = fill(next);
        } catch (...) {
            pool.Wait();
            throw;
        }
        pool.Wait();
        for (std::size_t i = 0; i < n; ++i) FlushRecordPrint(current[i].Print);
        go = After();
        if (!go) break;
        std::swap(current, next);
        n = m;
    }
    FlushRecordPrint(tail);
}

}  // namespace qel::tool
