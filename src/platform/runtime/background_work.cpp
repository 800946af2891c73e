/*
 * The work's thread stores what the work threw, sets done_ and writes one byte to a pipe; the
 * watch on the pipe's read end then calls OnWake on the event loop, which runs finished_ and
 * rethrows.
 */
#include "platform/runtime/background_work.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace mavu {

BackgroundWork::BackgroundWork(Work work, std::function<void()> finished)
    : finished_(std::move(finished)) {
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  try {
    watch_ = std::make_unique<FdWatch>(pipe_[0], [this] { OnWake(); }, nullptr);
    thread_ = std::thread([this, work = std::move(work)] {
      try {
        work(cancel_);
      } catch (...) {
        error_ = std::current_exception();
      }
      // The results are the event loop's once it sees this.
      done_.store(true, std::memory_order_release);
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = write(pipe_[1], &byte, 1);
    });
  } catch (...) {
    watch_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
    throw;
  }
}

BackgroundWork::~BackgroundWork() {
  cancel_.store(true);
  // The thread still writes to the pipe and to members, so it must have ended before any of them
  // go.
  thread_.join();
  watch_.reset();
  close(pipe_[0]);
  close(pipe_[1]);
}

void BackgroundWork::OnWake() {
  char byte;
  [[maybe_unused]] const ssize_t n = read(pipe_[0], &byte, 1);
  // The acquire pairs with the thread's release store, so error_ and the work's results are
  // complete here.
  if (reported_ || !done_.load(std::memory_order_acquire)) return;
  // Set before the callback, so a throw from it cannot lead to a second report.
  reported_ = true;
  if (finished_) finished_();
  if (error_) std::rethrow_exception(error_);
}

}  // namespace mavu
