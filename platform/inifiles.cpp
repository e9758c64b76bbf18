// The settings file, read whole and rewritten whole: "[main]" section lines, "path=/home/me/
// routes/" key lines, every other line kept byte for byte.
#include "platform/inifiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/errors.h"
#include "core/text.h"

namespace skarvel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class TKind { Missing, File, Other };

// What stands at the name, looked at before anything opens it: nothing; a file that can be read
// and rewritten; or something that cannot (a folder, a pipe, a device, a file larger than
// kMostIniFileBytes, a name that cannot be looked at). A pipe would hold an open until a writer
// came: nothing is opened that is not a file.
TKind KindAt(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? TKind::Missing : TKind::Other;
  return S_ISREG(st.st_mode) && st.st_size <= kMostIniFileBytes ? TKind::File : TKind::Other;
}

// The file's whole text; false when it cannot be read as a settings file.
bool ReadText(const std::string& fileName, std::string& text) {
  if (KindAt(fileName) != TKind::File) return false;
  std::FILE* in = std::fopen(fileName.c_str(), "rb");
  if (!in) return false;
  struct stat st {};
  bool ok = ::fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMostIniFileBytes;
  if (ok) {
    text.resize(std::size_t(kMostIniFileBytes) + 1);
    text.resize(std::fread(text.data(), 1, text.size(), in));
    ok = !std::ferror(in) && text.size() <= std::size_t(kMostIniFileBytes);
  }
  std::fclose(in);
  return ok;
}

// The line at at, without its break, and the break ("", "\n", "\r\n" or "\r"); false at the end.
bool NextLine(std::string_view text, std::size_t& at, std::string_view& line,
              std::string_view& lineBreak) {
  if (at >= text.size()) return false;
  const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
  std::size_t next = end;
  if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
  line = text.substr(at, end - at);
  lineBreak = text.substr(end, next - end);
  at = next;
  return true;
}

// The line as parsed: the first line without a leading byte-order mark.
std::string_view Parsed(std::string_view line, bool first) {
  if (first && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    line.remove_prefix(kByteOrderMark.size());
  return line;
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

bool IsBlank(std::string_view line) { return TrimView(line).empty(); }

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  std::string text;
  if (!ReadText(Name, text)) return defaultValue;
  bool inSection = false;
  std::string_view line, lineBreak;
  for (std::size_t at = 0; NextLine(text, at, line, lineBreak);) {
    line = Parsed(line, line.data() == text.data());
    std::string_view name, k, v;
    if (SectionName(line, name)) {
      if (inSection) break;  // only the first section of that name counts, as on Windows
      inSection = SameTextAscii(name, section);
      continue;
    }
    if (!inSection || !KeyLine(line, k, v) || !SameTextAscii(k, key)) continue;
    // Windows drops one pair of matching quotation marks around a value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  const EError failure("Unable to write to " + Name);
  // What is there must be read whole before it is replaced; anything but a file stays as it is.
  std::string text;
  const TKind kind = KindAt(Name);
  if (kind == TKind::Other || (kind == TKind::File && !ReadText(Name, text))) throw failure;

  std::string out;
  const std::string keyLine = key + "=" + value;
  std::string_view line, lineBreak, firstBreak;
  const auto newBreak = [&] {
    return firstBreak.empty() ? std::string_view(kIniLineBreak) : firstBreak;
  };
  enum { kBefore, kInside, kDone } state = kBefore;
  // Blank lines inside the section, held back: a new key goes before them.
  std::string blanks;
  bool lastHadBreak = true, lastWasBlank = true;
  for (std::size_t at = 0; NextLine(text, at, line, lineBreak);) {
    const std::string_view raw = line;
    line = Parsed(line, line.data() == text.data());
    if (firstBreak.empty()) firstBreak = lineBreak;
    std::string_view name, k, v;
    const bool header = SectionName(line, name);
    if (state == kInside) {
      if (header) {  // the section ends without the key: it goes after its last non-blank line
        ((out += keyLine) += newBreak()) += blanks;
        blanks.clear();
        state = kDone;
      } else if (KeyLine(line, k, v) && SameTextAscii(k, key)) {  // the key's line keeps its break
        ((out += blanks) += keyLine) += lineBreak;
        blanks.clear();
        state = kDone;
        lastHadBreak = !lineBreak.empty(), lastWasBlank = false;
        continue;
      } else if (IsBlank(line)) {
        (blanks += raw) += lineBreak;
        continue;
      } else {
        out += blanks;
        blanks.clear();
      }
    } else if (state == kBefore && header && SameTextAscii(name, section)) {
      state = kInside;
    }
    (out += raw) += lineBreak;
    lastHadBreak = !lineBreak.empty(), lastWasBlank = IsBlank(line);
  }
  if (state == kInside) {
    if (!lastHadBreak) out += newBreak();
    ((out += keyLine) += newBreak()) += blanks;
  } else if (state == kBefore) {
    if (!text.empty() && !lastHadBreak) out += newBreak();
    if (!text.empty() && !lastWasBlank) out += newBreak();
    ((((out += "[") += section) += "]") += newBreak()) += keyLine;
    out += newBreak();
  }
  if (!ReplaceIniText(Name, out)) throw failure;
}

}  // namespace skarvel
