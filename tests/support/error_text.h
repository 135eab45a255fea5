// A result's error as text, for tests that compare it with the text expected.
#pragma once

#include <string>

#include "base/expected.h"

namespace vord::test_support {

// The error of `result`; empty when it succeeded.
template <typename T>
std::string ErrorText(const Expected<T>& result) {
  return result ? std::string() : result.error();
}

}  // namespace vord::test_support
