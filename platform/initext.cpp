// INI text read and rewritten line by line: "[main]" section lines, "path=/home/me/routes/" key
// lines, every other line kept byte for byte.
#include "platform/initext.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/text.h"

namespace skarvel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The next line without its break, and the break ("", "\n", "\r\n" or "\r"); false at the end.
bool NextLine(std::FILE* in, std::string& text, std::string& lineBreak) {
  text.clear();
  lineBreak.clear();
  int c;
  bool any = false;
  while ((c = std::getc(in)) != EOF) {
    any = true;
    if (c == '\n') {
      lineBreak = "\n";
      return true;
    }
    if (c == '\r') {
      const int next = std::getc(in);
      if (next == '\n') {
        lineBreak = "\r\n";
      } else {
        lineBreak = "\r";
        if (next != EOF) std::ungetc(next, in);
      }
      return true;
    }
    text += static_cast<char>(c);
  }
  return any;
}

// The line as parsed: the first line without a leading byte-order mark.
std::string_view Parsed(const std::string& text, bool first) {
  std::string_view line = text;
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

bool IsKey(std::string_view line, std::string_view key) {
  std::string_view k, v;
  return KeyLine(line, k, v) && SameTextAscii(k, key);
}

bool IsBlank(std::string_view line) { return TrimView(line).empty(); }

// Collects output into pieces of a useful size.
class TOutput {
 public:
  explicit TOutput(const std::function<bool(std::string_view)>& write) : Write(write) {}
  bool Put(std::string_view bytes) {
    Buffer.append(bytes.data(), bytes.size());
    return Buffer.size() < 65536 || Flush();
  }
  bool Flush() {
    const bool ok = Buffer.empty() || Write(Buffer);
    Buffer.clear();
    return ok;
  }

 private:
  const std::function<bool(std::string_view)>& Write;
  std::string Buffer;
};

}  // namespace

TIniFileKind IniFileKind(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? TIniFileKind::Missing : TIniFileKind::Other;
  return S_ISREG(st.st_mode) && st.st_size <= kMostIniFileBytes ? TIniFileKind::File
                                                                 : TIniFileKind::Other;
}

std::FILE* OpenIniFile(const std::string& fileName) {
  // A pipe would hold fopen until a writer came: nothing is opened that is not a file.
  if (IniFileKind(fileName) != TIniFileKind::File) return nullptr;
  std::FILE* in = std::fopen(fileName.c_str(), "rb");
  if (!in) return nullptr;
  struct stat st {};
  if (::fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMostIniFileBytes) {
    std::fclose(in);
    return nullptr;
  }
  return in;
}

bool FindIniValue(std::FILE* in, std::string_view section, std::string_view key,
                  std::string& value) {
  std::string text, lineBreak;
  bool inSection = false;
  for (bool first = true; NextLine(in, text, lineBreak); first = false) {
    const std::string_view line = Parsed(text, first);
    std::string_view name, k, v;
    if (SectionName(line, name)) {
      if (inSection) return false;  // only the first section of that name counts, as on Windows
      inSection = SameTextAscii(name, section);
      continue;
    }
    if (!inSection || !KeyLine(line, k, v) || !SameTextAscii(k, key)) continue;
    // Windows drops one pair of matching quotation marks around a value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    value.assign(v);
    return true;
  }
  return false;
}

bool RewriteIni(std::FILE* in, std::string_view section, std::string_view key,
                std::string_view value, const std::function<bool(std::string_view)>& write) {
  TOutput out(write);
  const std::string keyLine = std::string(key) + "=" + std::string(value);
  std::string firstBreak;
  // Both branches as views: a "\n" : firstBreak ternary is a temporary std::string, left dangling.
  const auto newBreak = [&]() -> std::string_view {
    return firstBreak.empty() ? std::string_view("\n") : std::string_view(firstBreak);
  };
  enum { kBefore, kInside, kDone } state = kBefore;
  // Blank lines inside the section, held back: a new key goes before them.
  std::string blanks;
  bool lastHadBreak = true, lastWasBlank = true, empty = true;
  std::string text, lineBreak;
  for (bool first = true; in && NextLine(in, text, lineBreak); first = false) {
    const std::string_view line = Parsed(text, first);
    if (firstBreak.empty()) firstBreak = lineBreak;
    empty = false;
    std::string_view name;
    const bool header = SectionName(line, name);
    if (state == kInside) {
      if (header) {  // the section ends without the key: it goes after its last non-blank line
        if (!out.Put(keyLine) || !out.Put(newBreak()) || !out.Put(blanks)) return false;
        blanks.clear();
        state = kDone;
      } else if (IsKey(line, key)) {  // the key's own line keeps its break
        if (!out.Put(blanks) || !out.Put(keyLine) || !out.Put(lineBreak)) return false;
        blanks.clear();
        state = kDone;
        lastHadBreak = !lineBreak.empty(), lastWasBlank = false;
        continue;
      } else if (IsBlank(line)) {
        blanks += text;
        blanks += lineBreak;
        continue;
      } else if (!out.Put(blanks)) {
        return false;
      } else {
        blanks.clear();
      }
    } else if (state == kBefore && header && SameTextAscii(name, section)) {
      state = kInside;
    }
    if (!out.Put(text) || !out.Put(lineBreak)) return false;
    lastHadBreak = !lineBreak.empty(), lastWasBlank = IsBlank(line);
  }
  if (in && std::ferror(in)) return false;
  if (state == kInside) {
    if (!lastHadBreak && !out.Put(newBreak())) return false;
    if (!out.Put(keyLine) || !out.Put(newBreak()) || !out.Put(blanks)) return false;
  } else if (state == kBefore) {
    if (!empty && !lastHadBreak && !out.Put(newBreak())) return false;
    if (!empty && !lastWasBlank && !out.Put(newBreak())) return false;
    if (!out.Put("[") || !out.Put(section) || !out.Put("]") || !out.Put(newBreak()) ||
        !out.Put(keyLine) || !out.Put(newBreak()))
      return false;
  }
  return out.Flush();
}

}  // namespace skarvel
