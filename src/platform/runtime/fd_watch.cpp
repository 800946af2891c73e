/*
 * Registers the two callbacks with FLTK, passing the object itself as their argument, and
 * unregisters them on destruction. The object must therefore stay at one address while it lives.
 */
#include "platform/runtime/fd_watch.h"

#include <FL/Fl.H>

#include <utility>

#include "platform/runtime/app_errors.h"

namespace mavu {

FdWatch::FdWatch(int fd, std::function<void()> readable, std::function<void()> before_wait)
    : fd_(fd), readable_(std::move(readable)), before_wait_(std::move(before_wait)) {
  if (readable_) Fl::add_fd(fd_, FL_READ, &FdWatch::OnReadable, this);
  if (before_wait_) Fl::add_check(&FdWatch::BeforeWait, this);
}

FdWatch::~FdWatch() {
  // The same tests as in the constructor, so only what was added is removed.
  if (readable_) Fl::remove_fd(fd_, FL_READ);
  if (before_wait_) Fl::remove_check(&FdWatch::BeforeWait, this);
}

void FdWatch::OnReadable(int, void* self) {
  RunHandler("OnReadable", static_cast<FdWatch*>(self)->readable_);
}

void FdWatch::BeforeWait(void* self) { RunHandler("BeforeWait", static_cast<FdWatch*>(self)->before_wait_); }

}  // namespace mavu
