// The line list: an ordered list of 8-bit text lines, kept byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel {

// The lines of a loaded text are views into the text's bytes, which the list owns: no line
// is copied or allocated on its own, and each costs four bytes (where it starts), so that a text
// of empty lines costs at most four times its size. Lines added one by one are kept in a store
// of their own and follow the loaded ones.
class TLineList {
 public:
  void Clear();
  // Stores the text unchanged, even when it holds CR or LF: adding never splits a line.
  void Add(std::string line);
  std::size_t Count() const { return Loaded() + Added.size(); }
  bool Empty() const { return Count() == 0; }
  std::string_view operator[](std::size_t i) const {
    return i < Loaded() ? LoadedLine(i) : std::string_view(Added[i - Loaded()]);
  }

  // Replaces the list with the lines of a file's bytes: breaks are CR LF, CR and LF (LF then CR
  // is two breaks), a break at the very end adds no empty line, a NUL byte ends the text.
  // The bytes are taken over, not copied. A text of 4 GB or more throws EPlanError.
  void SetText(std::string bytes);
  void SetText(std::string_view bytes) { SetText(std::string(bytes)); }
  void SetText(const char* bytes) { SetText(std::string(bytes)); }

  // Hands the whole text to write(const char* data, std::size_t size) in pieces, in order,
  // without building it in memory: a route's block text is as long as the route file itself.
  // Stops at the first piece write refuses (returns false) and returns false then.
  template <class Writer>
  bool WriteText(Writer&& write) const;

  // Value of the first line whose name (the text before its first "=") equals key, letter case
  // disregarded and nothing trimmed; the empty text when no line matches.
  std::string Value(std::string_view key) const;

 private:
  std::size_t Loaded() const { return Starts.empty() ? 0 : Starts.size() - 1; }
  // Line i of the loaded text: from its start to the break before the next line's start.
  std::string_view LoadedLine(std::size_t i) const {
    const char* const text = Bytes->data();
    const std::uint32_t begin = Starts[i];
    std::uint32_t end = Starts[i + 1];
    if (end > begin && text[end - 1] == '\n') --end;
    if (end > begin && text[end - 1] == '\r') --end;  // alone, or the CR of CR LF
    return std::string_view(text + begin, end - begin);
  }

  // Where each loaded line starts in Bytes, then where the last one's break ends.
  std::vector<std::uint32_t> Starts;
  // Held through a pointer so that the views stay valid when the list is moved: a short
  // string's characters would move with it.
  std::unique_ptr<std::string> Bytes;
  std::deque<std::string> Added;  // a deque never moves its elements as it grows
};

template <class Writer>
bool TLineList::WriteText(Writer&& write) const {
  constexpr std::size_t kPiece = 65536;
  std::string piece;
  piece.reserve(kPiece + 2);
  for (std::size_t i = 0; i < Count(); ++i) {
    const std::string_view line = (*this)[i];
    if (piece.size() + line.size() > kPiece) {
      if (!piece.empty() && !write(piece.data(), piece.size())) return false;
      piece.clear();
      if (line.size() > kPiece) {  // long lines go out directly, not through the piece
        if (!write(line.data(), line.size())) return false;
      } else {
        piece += line;
      }
    } else {
      piece += line;
    }
    piece += "\r\n";
  }
  return piece.empty() || write(piece.data(), piece.size());
}

// The name part of a key line, or false for a line without "=".
bool SplitKeyLine(std::string_view line, std::string_view& name, std::string_view& value);

}  // namespace skarvel
