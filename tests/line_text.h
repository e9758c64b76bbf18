// A line list's whole text, as the route file holds it: each line followed by CR LF.
#pragma once

#include <cstddef>
#include <string>

#include "core/linelist.h"

namespace skarvel::test {

inline std::string TextOf(const TLineList& lines) {
  std::string text;
  lines.WriteText([&](const char* data, std::size_t size) {
    text.append(data, size);
    return true;
  });
  return text;
}

}  // namespace skarvel::test
