// Records worked on in parallel, results handed out in input order: items are gathered into
// batches as they are read; a full batch is worked on by the threads while the next one is read,
// and its items are emitted, in order, before the batch after it starts.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace qel::tool {

// The threads -j asks for: N itself, or every core for 0.
inline int ChosenThreads(int Requested) {
    if (Requested > 0) return Requested;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

template <class Item>
class OrderedBatches {
  public:
    // Work runs on the worker threads (one item at a time, items independent); Emit runs on the
    // caller's thread, in the order the items were pushed.
    OrderedBatches(int Threads, std::size_t BatchSize, std::function<void(Item&)> Work,
                   std::function<void(Item&)> Emit)
        : FThreads(std::max(1, Threads)),
          FBatchSize(std::max<std::size_t>(1, BatchSize)),
          FWork(std::move(Work)),
          FEmit(std::move(Emit)) {}
    OrderedBatches(const OrderedBatches&) = delete;
    OrderedBatches& operator=(const OrderedBatches&) = delete;
    ~OrderedBatches() { Join(); }

    void Push(Item&& It) {
        FFilling.push_back(std::move(It));
        if (FFilling.size() >= FBatchSize) Launch();
    }

    // Works on and emits everything pushed. Rethrows what a worker threw.
    void Finish() {
        Launch();
        Drain();
    }

  private:
    void Launch() {
        Drain();
        if (FFilling.empty()) return;
        FRunning.swap(FFilling);
        FFilling.clear();
        FNext = 0;
        for (int t = 0; t < FThreads; ++t)
            FWorkers.emplace_back([this] {
                try {
                    for (std::size_t k; (k = FNext.fetch_add(1)) < FRunning.size();)
                        FWork(FRunning[k]);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(FFailureLock);
                    if (!FFailure) FFailure = std::current_exception();
                    FNext = FRunning.size();
                }
            });
    }

    void Join() {
        for (std::thread& t : FWorkers) t.join();
        FWorkers.clear();
    }

    // Waits for the batch being worked on and emits it.
    void Drain() {
        Join();
        if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
        for (Item& it : FRunning) FEmit(it);
        FRunning.clear();
    }

    int FThreads;
    std::size_t FBatchSize;
    std::function<void(Item&)> FWork, FEmit;
    std::vector<Item> FFilling, FRunning;
    std::vector<std::thread> FWorkers;
    std::atomic<std::size_t> FNext{0};
    std::exception_ptr FFailure;
    std::mutex FFailureLock;
};

}  // namespace qel::tool
