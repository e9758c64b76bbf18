// A line list's text for tests: whole, as the route file holds it, or line by line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/linelist.h"

namespace skarvel::test {

// Each line followed by CR LF.
inline std::string TextOf(const TLineList& lines) {
  std::string text;
  lines.WriteText([&](const char* data, std::size_t size) {
    text.append(data, size);
    return true;
  });
  return text;
}

inline std::vector<std::string> LinesOf(const TLineList& list) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < list.Count(); ++i) lines.emplace_back(list[i]);
  return lines;
}

}  // namespace skarvel::test
