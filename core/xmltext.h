// The texts of XML plans: their encodings into UTF-8, and the references in their values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel {

// A plan's bytes as UTF-8 (a UTF-8 byte-order mark becomes three blanks). Plans with a UTF-16
// byte-order mark, or without one but starting "<" in UTF-16 ("<" and NUL, or NUL and "<"), are
// read as UTF-16, plans declared windows-1252 or ISO-8859-1 (any letter case) as such, every
// other plan as UTF-8, where a lone byte B0 reads as the degree sign. A byte that is not text in
// the plan's encoding, and a control character other than tab, CR and LF, throw EPlanError ("not
// a well-formed XML plan (line N: ...)"). Valid UTF-8 is kept as it is, in place.
std::string XmlPlanToUtf8(std::string bytes);

// The length of the valid UTF-8 sequence at text[i] (no overlong forms, surrogates or code
// points above U+10FFFF), or 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i);

// Where a text's lines break, one bit per byte: the line of an offset stays known after a
// parser has written into the text.
class TLineBreaks {
 public:
  explicit TLineBreaks(std::string_view text);
  // The 1-based line of offset: one more than the LFs before it.
  std::size_t LineOf(std::size_t offset) const;

 private:
  std::vector<std::uint64_t> Bits;
};

// Resolves the references in one raw value (element text or attribute) of a plan read as UTF-8:
// XML's five entities and character references. attribute also turns tab, CR, LF and CR LF into
// one blank each, as XML does for attribute values. On a reference to any other entity, a
// malformed one, or a character reference to a character XML does not allow, returns false with
// the offset of its "&" in bad and a reason in why.
bool ResolveReferences(std::string_view raw, bool attribute, std::string& out, std::size_t& bad,
                       std::string& why);

// True for the white space of XML: blank, tab, CR and LF (a byte, or a UTF-16 code unit).
inline bool IsXmlSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Throws the EPlanError of a plan that is not well-formed XML, at line, saying why.
[[noreturn]] void NotWellFormed(std::size_t line, const std::string& why);

// text without XML white space at either end.
std::string_view TrimXml(std::string_view text);

}  // namespace skarvel
