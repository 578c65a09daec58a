// Per-record work on several threads with the output of a single thread: records are read in
// order on one thread, handled in batches on a pool of threads, and what each record printed
// is written in input order, byte for byte as one thread writes it.
//
// While a thread handles a record, PrintOut, Error and Warning (common.h) append to that
// record's RecordPrint instead of writing to standard output and standard error; the reading
// thread writes the batch out when every record of it is done.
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

}  // namespace qel::tool
