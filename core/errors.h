// The errors a conversion raises: absurd numbers in any plan, and XML plans that cannot give a
// route. Everything else in a key=value plan is read leniently.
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

// An XML plan that gives no route file: not well-formed, no plan in it, a point without
// coordinates. The message says what is wrong in the user's words.
class EPlanError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A point saved without position that no source of navigation data could place, or navigation
// data that cannot be read. The message names the point or the source.
class ENavDataError : public EPlanError {
 public:
  using EPlanError::EPlanError;
};

}  // namespace skarvel
