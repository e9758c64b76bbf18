// The settings file, read whole and rewritten whole: "[main]" section lines, "path=/home/me/
// routes/" key lines, every other byte kept.
#include "platform/inifiles.h"

#include <algorithm>

#include "core/errors.h"
#include "core/text.h"
#include "platform/files.h"

namespace skarvel {

namespace {

// The file's whole text; false when it cannot be read as a settings file: anything but a file
// (a folder, a pipe, a device: never opened, see TDataFile), a file larger than
// kMostIniFileBytes, or one saved as UTF-16 (Notepad's "Unicode", with its byte-order mark),
// which has no 8-bit line that could be rewritten without damaging it.
bool ReadText(const std::string& fileName, std::string& text) {
  try {
    TDataFile file(fileName);
    if (file.Size() > std::uint64_t{kMostIniFileBytes}) return false;
    text.resize(file.Size());
    std::size_t got = 0;
    while (std::size_t n = got < text.size() ? file.ReadAt(got, &text[got], text.size() - got) : 0)
      got += n;
    text.resize(got);
  } catch (const EFileError&) {
    return false;
  }
  return text.compare(0, 2, "\xFF\xFE") != 0 && text.compare(0, 2, "\xFE\xFF") != 0;
}

// "[main]" gives true and "main"; blanks around the brackets and the name do not count.
bool SectionName(std::string_view line, std::string_view& name) {
  line = TrimView(line);
  if (line.empty() || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = TrimView(line.substr(1, close - 1));
  return true;
}

// "path = /home/me/routes/" gives true, "path" and "/home/me/routes/".
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  key = TrimView(line.substr(0, equals));
  value = TrimView(line.substr(equals + 1));
  return true;
}

// Where a key of a section stands in the text, or where it would go. Lines end with "\r\n",
// "\n" or "\r"; only the first section of a name counts, as on Windows.
struct TPlace {
  bool Section = false;  // the section is there
  bool Key = false;      // and the key in it: its line is [At, At + Length), without the break
  std::size_t At = 0, Length = 0;  // else At is after the section's last non-blank line
  bool AtEnd = false;              // that line ends the text without a line break
  std::string_view Value;
  bool LastBlank = true;  // the text's last line is blank (or there is none)
};

TPlace Find(std::string_view text, std::string_view section, std::string_view key) {
  TPlace place;
  for (std::size_t at = 0, next; at < text.size(); at = next) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    next = end == text.size() ? end : end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    std::string_view line = text.substr(at, end - at), name, k, v;
    if (at == 0) line = WithoutByteOrderMark(line);
    place.LastBlank = TrimView(line).empty();
    if (SectionName(line, name)) {
      if (place.Section) break;
      if (!SameTextAscii(name, section)) continue;
    } else if (!place.Section || place.LastBlank) {
      continue;
    } else if (KeyLine(line, k, v) && SameTextAscii(k, key)) {
      place.Key = true, place.At = at, place.Length = end - at, place.Value = v;
      break;
    }
    place.Section = true, place.At = next, place.AtEnd = end == next;
  }
  return place;
}

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  std::string text;
  if (!ReadText(Name, text)) return defaultValue;
  const TPlace place = Find(text, section, key);
  if (!place.Key) return defaultValue;
  std::string_view v = place.Value;
  // Windows drops one pair of matching quotation marks around a value.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const EError failure("Unable to write to " + Name);
  // What is there must be read whole before it is replaced; anything but a file stays as it is.
  std::string text;
  if (PathKind(Name) != TPathKind::Nothing && !ReadText(Name, text)) throw failure;

  // New lines take the break of the file's first line.
  const std::size_t firstEnd = text.find_first_of("\r\n");
  const std::string lineBreak = firstEnd == std::string::npos            ? kIniLineBreak
                                : text.compare(firstEnd, 2, "\r\n") == 0 ? "\r\n"
                                                                         : text.substr(firstEnd, 1);
  const std::string keyLine = key + "=" + value;
  const TPlace place = Find(text, section, key);
  if (place.Key) {
    text.replace(place.At, place.Length, keyLine);
  } else if (place.Section) {
    text.insert(place.At, (place.AtEnd ? lineBreak : "") + keyLine + lineBreak);
  } else {
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += lineBreak;
    if (!place.LastBlank) text += lineBreak;
    text += "[" + section + "]" + lineBreak + keyLine + lineBreak;
  }
  if (!ReplaceIniText(Name, text)) throw failure;
}

}  // namespace skarvel
