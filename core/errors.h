// The errors Skarvel raises for a plan or a file. Every one derives from EError, whose message is
// written for the user; a caller that only reports the failure catches EError alone.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace skarvel {

// A plan or a file that gives no route file, with the reason in a user's words.
class EError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number read from a plan is too large to be held as a single-precision float.
class EOverflow : public EError {
 public:
  using EError::EError;
};

// A value cannot be turned into the whole number a route file needs (an altitude of 2^63 or more).
class EInvalidOp : public EError {
 public:
  using EError::EError;
};

// A plan that gives no route file: an XML plan not well-formed, no plan in it, a point without
// coordinates; a key=value plan with fewer than two waypoints. The message says what is wrong in
// the user's words.
class EPlanError : public EError {
 public:
  using EError::EError;
};

// Fails a plan at one of its lines: "line N: why".
[[noreturn]] inline void FailAtLine(std::size_t line, const std::string& why) {
  throw EPlanError("line " + std::to_string(line) + ": " + why);
}

// A point saved without position that no source of navigation data could place, or navigation
// data that cannot be read. The message names the point or the source.
class ENavDataError : public EPlanError {
 public:
  using EPlanError::EPlanError;
};

}  // namespace skarvel
