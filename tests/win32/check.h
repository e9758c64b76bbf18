// The checks of the Windows test programs: each failed one printed, all counted for the exit
// status.
#pragma once

#include <cstdio>
#include <string>

namespace skarvel::test {

inline int failures = 0;

inline void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

}  // namespace skarvel::test
