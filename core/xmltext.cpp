// The texts of XML plans: their encodings into UTF-8, and the references in their values.
#include "core/xmltext.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <utility>

#include "core/errors.h"
#include "core/text.h"

namespace skarvel {

// Brings a plan's bytes into UTF-8 and later resolves the references in single values of that
// text. XmlPlanToUtf8 picks one decoder by byte-order mark, then by a NUL beside the first "<",
// then by the declaration, with UTF-8 as the fallback. The decoders count lines as they go, so bad
// input throws through NotWellFormed with its line. ResolveReferences reports failure by its
// result and an offset instead, which leaves naming the line to its caller. TLineBreaks can supply
// that line if it was built before a parser changed the text.
void NotWellFormed(std::size_t line, const std::string& why) {
  throw EPlanError("not a well-formed XML plan (line " + std::to_string(line) + ": " + why + ")");
}

namespace {

// Windows-1252's characters for the bytes 80 to 9F; 0 where it has none.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // A lead byte of C0, E0 or F0 and the value's bits, then 6 bits in each following byte.
  const int following = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  // For B0, following is 1: FF00 >> 2 ends in C0, and C0 | B0 >> 6 gives the lead byte C2; the
  // loop then adds 80 | 30, which is B0.
  out += static_cast<char>((0xFF00 >> (following + 1) & 0xFF) | c >> (6 * following));
  for (int k = following - 1; k >= 0; --k) out += static_cast<char>(0x80 | (c >> (6 * k) & 0x3F));
}

// XML allows no control character but tab, CR and LF, its white space; line counts the LFs.
void CheckCharacter(std::uint32_t c, std::size_t& line) {
  if (c == 0) NotWellFormed(line, "a NUL byte, which XML does not allow");
  if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
    NotWellFormed(line, "control character " + Hex2(c));
  if (c == '\n') ++line;
}

// The value of the encoding declaration at the start of a plan read as bytes, or "".
std::string_view DeclaredEncoding(std::string_view text) {
  // White space must follow, so "<?xml-stylesheet" is no declaration; the size test comes before
  // text[5] is read.
  if (text.substr(0, 5) != "<?xml" || text.size() < 6 || !IsXmlSpace(text[5])) return {};
  const std::size_t end = text.find("?>");
  if (end == std::string_view::npos) return {};
  std::string_view decl = text.substr(5, end - 5);
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  decl.remove_prefix(at + 8);
  decl = TrimXml(decl);
  if (decl.empty() || decl.front() != '=') return {};
  decl = TrimXml(decl.substr(1));
  if (decl.empty() || (decl.front() != '"' && decl.front() != '\'')) return {};
  const std::size_t close = decl.find(decl.front(), 1);
  if (close == std::string_view::npos) return {};
  return decl.substr(1, close - 1);
}

// UTF-8 as it is, except that a lone B0 byte becomes the degree sign: only then is it copied.
std::string FromUtf8(std::string bytes) {
  std::string fixed;
  bool copying = false;
  std::size_t line = 1;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    if (b < 0x80) {
      CheckCharacter(b, line);
    } else {
      length = Utf8Length(bytes, i);
      // A B0 inside a valid sequence is stepped over with it, so one that gets here belongs to
      // none: 34 38 B0 becomes 34 38 C2 B0.
      if (length == 0) {
        if (b != 0xB0) NotWellFormed(line, "byte " + Hex2(b) + " is not UTF-8 text");
        if (!copying) {
          fixed.reserve(bytes.size() + 16);
          fixed.assign(bytes, 0, i);
          copying = true;
        }
        fixed += "\xC2\xB0";
        ++i;
        continue;
      }
    }
    if (copying) fixed.append(bytes, i, length);
    i += length;
  }
  if (copying) return fixed;
  return bytes;
}

// Each byte is one character. Its value is the code point as it stands, except that windows-1252
// maps 80 to 9F through the table: 80 takes entry 0, 20AC, while 81 finds 0 and is refused.
std::string FromSingleByte(std::string_view bytes, bool windows1252) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  std::size_t line = 1;
  for (const char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    std::uint32_t c = b;
    if (windows1252 && b >= 0x80 && b <= 0x9F) {
      c = kWindows1252[b - 0x80];
      if (c == 0) NotWellFormed(line, "byte " + Hex2(b) + " is not windows-1252 text");
    }
    CheckCharacter(c, line);
    AppendUtf8(out, c);
  }
  return out;
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  std::size_t line = 1;
  const auto unit = [&](std::size_t i) -> std::uint32_t {
    const unsigned a = static_cast<unsigned char>(bytes[i]);
    const unsigned b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    std::uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDFFF) {
      // With fewer than four bytes left next is 0, which fails the range test below, so a high
      // surrogate at the end is refused without reading past it.
      const std::uint32_t next = i + 3 < bytes.size() ? unit(i + 2) : 0;
      if (c > 0xDBFF || next < 0xDC00 || next > 0xDFFF)
        NotWellFormed(line, "a UTF-16 surrogate without its pair");
      // In hex, D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600; the extra step of 2 skips the
      // second unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
      i += 2;
    }
    CheckCharacter(c, line);
    AppendUtf8(out, c);
  }
  if (i < bytes.size()) NotWellFormed(line, "the UTF-16 text ends in half a character");
  return out;
}

bool IsAllowedCharacter(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

// i must be less than text.size(), since the first byte is read unchecked. The lead byte sets the
// length and the range of the second byte, which is where overlong forms and surrogates show: E0
// 80 80 fails because 80 is below A0.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned b = at(i);
  if (b < 0x80) return 1;
  std::size_t length;
  unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return length;
}

std::string_view TrimXml(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsXmlSpace(text[b])) ++b;
  while (e > b && IsXmlSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The extra word keeps Bits from being empty, even for an empty text, which LineOf relies on. An
// LF at offset 70 sets bit 6 of word 1.
TLineBreaks::TLineBreaks(std::string_view text) : Bits(text.size() / 64 + 1) {
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
    Bits[at / 64] |= std::uint64_t{1} << (at % 64);
}

std::size_t TLineBreaks::LineOf(std::size_t offset) const {
  // An offset beyond the text is pulled back to the last bit, which lies behind the text's last
  // byte, so it yields the last line rather than a read outside Bits.
  offset = std::min(offset, Bits.size() * 64 - 1);
  std::size_t line = 1;
  for (std::size_t w = 0; w < offset / 64; ++w)
    line += static_cast<std::size_t>(__builtin_popcountll(Bits[w]));
  // Keeps the bits before offset and leaves out its own, so an LF counts as part of the line it
  // ends. For offset 70 the loop adds word 0 and the mask is 3F, offsets 64 to 69.
  const std::uint64_t below = (std::uint64_t{1} << (offset % 64)) - 1;
  return line + static_cast<std::size_t>(__builtin_popcountll(Bits[offset / 64] & below));
}

std::string XmlPlanToUtf8(std::string bytes) {
  const std::string_view view = bytes;
  if (view.substr(0, 2) == "\xFF\xFE") return FromUtf16(view.substr(2), false);
  if (view.substr(0, 2) == "\xFE\xFF") return FromUtf16(view.substr(2), true);
  // Without a mark, UTF-16 shows in its first character, "<" beside a NUL, as XML allows.
  if (view.substr(0, 2) == std::string_view("<\0", 2)) return FromUtf16(view, false);
  if (view.substr(0, 2) == std::string_view("\0<", 2)) return FromUtf16(view, true);
  // A UTF-8 byte-order mark is evidence enough: a declaration that says otherwise is wrong.
  if (view.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.replace(0, 3, "   ");  // XML takes blanks before the declaration; no bytes move
    return FromUtf8(std::move(bytes));
  }
  // declared points into bytes, so bytes may be moved only after both comparisons.
  const std::string_view declared = DeclaredEncoding(TrimXml(view));
  if (SameTextAscii(declared, "windows-1252")) return FromSingleByte(view, true);
  if (SameTextAscii(declared, "ISO-8859-1")) return FromSingleByte(view, false);
  return FromUtf8(std::move(bytes));
}

// Works in one pass and does not look at its own output again, so "&amp;lt;" becomes the text
// "&lt;". bad is set at each "&" and means something only after a false result; out then holds
// what came before it.
bool ResolveReferences(std::string_view raw, bool attribute, std::string& out, std::size_t& bad,
                       std::string& why) {
  out.clear();
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // A line break written as a reference, such as "&#10;", takes the path below and stays an LF
    // even in an attribute.
    if (attribute && (c == '\t' || c == '\r' || c == '\n')) {
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out += ' ';
      continue;
    }
    if (c != '&') {
      out += c;
      continue;
    }
    bad = i;
    const std::size_t semicolon = raw.find(';', i + 1);
    // Names and numbers are short; a far ";" means this "&" starts no reference.
    if (semicolon == std::string_view::npos || semicolon - i > 40) {
      why = "\"&\" that starts no reference";
      return false;
    }
    const std::string_view name = raw.substr(i + 1, semicolon - i - 1);
    static const std::pair<std::string_view, char> kEntities[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                     [&](const auto& e) { return e.first == name; });
    if (entity != std::end(kEntities)) {
      out += entity->second;
    } else if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      const char* const end = digits.data() + digits.size();
      std::uint32_t value = 0;  // too large to read: stays 0, which XML does not allow either
      // ptr must reach the end, which refuses trailing characters as in "12a"; digits too many for
      // 32 bits are still consumed, so such a number passes here and fails as 0 in the next test.
      if (digits.empty() || std::from_chars(digits.data(), end, value, hex ? 16 : 10).ptr != end) {
        why = "malformed character reference &" + std::string(name) + ";";
        return false;
      }
      if (!IsAllowedCharacter(value)) {
        why = "character reference &" + std::string(name) + "; to a character XML does not allow";
        return false;
      }
      AppendUtf8(out, value);
    } else {
      why = "reference to an unknown entity &" + std::string(name) + ";";
      return false;
    }
    i = semicolon;
  }
  return true;
}

}  // namespace skarvel
