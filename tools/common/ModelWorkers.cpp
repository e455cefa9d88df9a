/*
 * Deals out the indices 0 to count - 1 through one atomic counter that the workers share, so no
 * index is taken twice. A failure is caught inside the worker, since an exception leaving a
 * thread's function would end the process. It is kept until after the joins, then thrown to the
 * caller.
 */
#include "ModelWorkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "ModelProgress.h"

unsigned ModelWorkers::DefaultJobs() {
  return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<unsigned> ModelWorkers::JobsNamed(const std::string& text) {
  // Four digits at most keep std::stoul from throwing: "0008" gives 8, "00008" none.
  if (text.empty() || text.size() > 4 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned jobs = static_cast<unsigned>(std::stoul(text));
  return jobs == 0 ? std::nullopt : std::optional<unsigned>(jobs);
}

void ModelWorkers::ForEach(std::size_t count, unsigned jobs,
                           const std::function<void(std::size_t)>& work, ModelProgress* progress) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex failureMutex;
  std::exception_ptr failure;  // the first exception thrown; guarded by failureMutex
  const auto worker = [&] {
    for (std::size_t i; !stopped && (i = next++) < count;) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) {
          failure = std::current_exception();
        }
        stopped = true;
        return;
      }
      if (progress != nullptr) {
        progress->Done();
      }
    }
  };
  // Zero jobs count as one; with a count of 0 the worker runs here and returns at once.
  const std::size_t threads = std::min<std::size_t>(std::max(1u, jobs), count);
  if (threads <= 1) {
    worker();
  } else {
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
      workers.emplace_back(worker);
    }
    for (std::thread& thread : workers) {
      thread.join();
    }
  }
  // Every worker has ended, so the lock is no longer needed.
  if (failure) {
    std::rethrow_exception(failure);
  }
}
