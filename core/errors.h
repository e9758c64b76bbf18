// The errors Skarvel raises for a plan or a file, each with a message written for the user.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace skarvel {

// A plan or a file that gives no route file, with the reason in a user's words: a caller that
// only reports the failure catches EError alone.
class EError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A plan that gives no route file: an XML plan not well-formed, no plan in it, a point without
// coordinates, a number a route file cannot hold (a coordinate beyond single precision, an
// altitude of 2^63 or more); a key=value plan with fewer than two waypoints. The message says
// what is wrong in the user's words.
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
