#pragma once
// The exception a failed system call throws: errno's code and what we tried.

#include <cerrno>
#include <string>
#include <system_error>

namespace mavu {

[[noreturn]] inline void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace mavu
