// Work on a thread of its own while the event loop goes on, its end
// reported on the event loop's thread. The work is given a cancel flag to
// look at now and then; destroying the object turns the flag on and waits
// for the work to return, so work that honours the flag ends it quickly.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "platform/runtime/fd_watch.h"

namespace mavu {

class BackgroundWork {
 public:
  using Work = std::function<void(const std::atomic<bool>& cancel)>;

  // Starts `work` on a new thread. Once it has returned, `finished` runs on
  // the event loop's thread, inside the error handler, and what the work
  // threw is rethrown there after it. Throws std::system_error when no
  // thread or pipe is to be had.
  BackgroundWork(Work work, std::function<void()> finished);
  // Not to be destroyed from `finished`.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Whether `finished` has run.
  bool Finished() const { return reported_; }

 private:
  void OnWake();

  std::function<void()> finished_;
  int pipe_[2] = {-1, -1};  // the thread's end written when it is done
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::exception_ptr error_;
  bool reported_ = false;
  std::unique_ptr<FdWatch> watch_;
  std::thread thread_;
};

}  // namespace mavu
