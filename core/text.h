// Text and number rules shared by the plan parsers and the route writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skarvel {

// "0" to "9" only, whatever the locale.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Upper-cases a to z only, leaving every other byte as it is.
inline char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True for a byte of value 32 or less: blanks, tabs, line breaks and other control characters.
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// The text without a UTF-8 byte-order mark at its start: an editor's residue, no part of it.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
  return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

// Removes every byte of value 32 or less at both ends; bytes of 128 and above are text.
std::string Trim(std::string_view s);
std::string_view TrimView(std::string_view s);

// Upper-cases a to z only: the system's texts are 8-bit bytes in any code page.
std::string UpperCase(std::string_view s);

// True when a and b are equal with a to z and A to Z taken as the same letters.
bool SameTextAscii(std::string_view a, std::string_view b);

// A number text in ReadNumber's grammar, in parts: "-079.50e2" is negative, has a point, whole
// digits "079", fraction digits "50" and exponent 2 (saturated far beyond any range).
struct TNumberText {
  bool Negative = false, Point = false;
  std::string_view Whole, Fraction;  // views into the text
  long long Exponent = 0;
  // The digits of Whole and Fraction after their leading zeros: how many, and the first 19 as a
  // number.
  long long Significant = 0;
  std::uint64_t Digits = 0;
};

// True for a plain decimal number: an optional sign, then digits with an optional decimal point
// ("-79.937297", "12", ".5", "5."): at least one digit, no exponent, no blanks. parts, when
// given, receives its pieces.
bool IsDecimalNumber(std::string_view text, TNumberText* parts = nullptr);

// The sum of two decimal digit strings, as wide as the wider one, one digit wider on a carry:
// AddDecimal("089", "1") is "090", AddDecimal("9", "1") is "10".
std::string AddDecimal(std::string_view a, std::string_view b);

// Reads a whole text as a number at extended precision, 0 when the text is unreadable or beyond
// the extended range. The one number grammar: blanks, sign, digits [. digits] [e [sign] digits],
// blanks; "." alone is zero. The decimal separator is "." whatever the locale.
long double ReadNumber(std::string_view text);

// The single reading's fast way, for tests: the single nearest to ReadNumber's value, computed in
// double precision for a text of at most 15 significant digits whose value is a whole number
// below 10^15 or has at most 8 decimals (false for any other text), where that gives the same
// single.
bool ReadSingleFast(std::string_view text, float& value);

// Reads a number and holds it as a single-precision float (the nearest one, ties to even).
// Throws EPlanError, naming the text, when the value is beyond the single-precision range.
float ReadSingle(std::string_view text);

// "%0.3f" of the exact value of x, with ties rounded away from zero ("-0.000" keeps its sign,
// as printf does). Any finite value is written in full fixed notation; a float widens exactly.
std::string FormatFixed3(double x);

// The altitude text: x widened exactly to double, rounded to the nearest whole number with
// ties to even, written without decimals, "+" or negative zero. Throws EPlanError when the
// magnitude is 2^63 or more.
std::string FormatWhole(float x);

// A text as shown inside a message: at most 60 bytes, control characters as "?".
std::string Shown(std::string_view text);

// A byte as two upper-case hexadecimal digits ("0A"), as messages name bytes.
std::string Hex2(unsigned byte);

}  // namespace skarvel
