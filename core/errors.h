// The two errors a conversion can raise on absurd numbers; everything else in a plan is read
// leniently.
#pragma once

#include <stdexcept>
#include <string>

namespace skarvel {

// A number read from a plan is too large to be held as a single-precision float.
class EOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// A value cannot be turned into the whole number a route file needs (an altitude of 2^63 or more).
class EInvalidOp : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

}  // namespace skarvel
