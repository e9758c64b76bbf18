// What every route text a fuzz target gets must be: framed as a route file, UTF-8 in whole lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace skarvel::fuzz {

inline bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Every CR and LF belongs to a line break, and every byte is UTF-8 text.
inline bool WholeUtf8Lines(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      i += 2;
      continue;
    }
    if (b < 32) return false;
    std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// A complete route file's text in UTF-8.
inline bool IsRouteText(std::string_view text) {
  return text.rfind("Converted by Skarvel\r\n\r\n", 0) == 0 &&
         EndsWith(text, "-1000000\r\n-1000000\r\n\r\n\r\n") && WholeUtf8Lines(text);
}

}  // namespace skarvel::fuzz
