// The settings file on Linux: our own INI reader and writer, which leave every other line as it
// was.
#include "platform/inifiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace skarvel {

namespace {

// One line of the file with its own line break ("", "\n", "\r\n" or "\r"), so that lines we do
// not change are written back byte for byte.
struct TRawLine {
  std::string Text;
  std::string Break;
};

std::vector<TRawLine> SplitLines(const std::string& bytes) {
  std::vector<TRawLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back({bytes.substr(start), ""});
      break;
    }
    const std::size_t breakLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({bytes.substr(start, end - start), bytes.substr(end, breakLength)});
    start = end + breakLength;
  }
  return lines;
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

// Where a key stands in the file: the line of its section header, the key line (when present) and
// the line after the section's last non-blank line, where a new key goes.
struct TPlace {
  std::ptrdiff_t Section = -1;
  std::ptrdiff_t Key = -1;
  std::size_t Insert = 0;
};

TPlace Find(const std::vector<TRawLine>& lines, std::string_view section, std::string_view key) {
  TPlace place;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, k, v;
    if (SectionName(lines[i].Text, name)) {
      if (inSection) break;  // only the first section of that name counts, as on Windows
      inSection = SameTextAscii(name, section);
      if (inSection) place.Section = std::ptrdiff_t(i), place.Insert = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (!TrimView(lines[i].Text).empty()) place.Insert = i + 1;
    if (place.Key < 0 && KeyLine(lines[i].Text, k, v) && SameTextAscii(k, key))
      place.Key = std::ptrdiff_t(i);
  }
  return place;
}

bool ReadAll(const std::string& fileName, std::string& bytes) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : Name(std::move(fileName)) {}

// Every write goes straight to the file, so there is nothing left to flush.
TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  std::string bytes;
  if (!ReadAll(Name, bytes)) return defaultValue;
  const std::vector<TRawLine> lines = SplitLines(bytes);
  const TPlace place = Find(lines, section, key);
  if (place.Key < 0) return defaultValue;
  std::string_view k, value;
  KeyLine(lines[std::size_t(place.Key)].Text, k, value);
  // Windows drops one pair of matching quotation marks around a value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const EIniFileException failure("Unable to write to " + Name);
  std::string bytes;
  if (QFileInfo::exists(QFile::decodeName(Name.c_str())) && !ReadAll(Name, bytes)) throw failure;
  std::vector<TRawLine> lines = SplitLines(bytes);
  // New lines take the break the file already uses.
  std::string lineBreak = "\n";
  for (const TRawLine& line : lines)
    if (!line.Break.empty()) {
      lineBreak = line.Break;
      break;
    }
  const TPlace place = Find(lines, section, key);
  const std::string keyLine = key + "=" + value;
  if (place.Key >= 0) {
    lines[std::size_t(place.Key)].Text = keyLine;
  } else {
    if (!lines.empty() && lines.back().Break.empty()) lines.back().Break = lineBreak;
    if (place.Section >= 0) {
      lines.insert(lines.begin() + std::ptrdiff_t(place.Insert), TRawLine{keyLine, lineBreak});
    } else {
      if (!lines.empty() && !TrimView(lines.back().Text).empty()) lines.push_back({"", lineBreak});
      lines.push_back({"[" + section + "]", lineBreak});
      lines.push_back({keyLine, lineBreak});
    }
  }

  const QString path = QFile::decodeName(Name.c_str());
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) throw failure;
  // Written beside the old file and put in its place only when complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw failure;
  for (const TRawLine& line : lines) {
    file.write(line.Text.data(), qint64(line.Text.size()));
    file.write(line.Break.data(), qint64(line.Break.size()));
  }
  if (!file.commit()) throw failure;
}

}  // namespace skarvel
