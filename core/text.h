// Text and number rules shared by the plan parsers and the route writer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skarvel {

// "0" to "9" only, whatever the locale.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Upper-cases a to z only, leaving every other byte as it is.
inline char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The character (UTF-16 code unit) of a windows-1252 byte: the byte itself below 0x80 and from
// 0xA0 on, 0 for the five bytes of 0x80 to 0x9F that the code page leaves undefined.
char16_t Windows1252Char(unsigned char byte);

// Removes every byte of value 32 or less at both ends; bytes of 128 and above are text.
std::string Trim(std::string_view s);
std::string_view TrimView(std::string_view s);

// Upper-cases a to z only: the system's texts are 8-bit bytes in any code page.
std::string UpperCase(std::string_view s);

// True when a and b are equal with a to z and A to Z taken as the same letters.
bool SameTextAscii(std::string_view a, std::string_view b);

// Reads a whole text as a number at extended precision, 0 when the text is unreadable
// or beyond the extended range. Grammar: blanks, sign, digits [. digits] [e [sign] digits], blanks.
// The decimal separator is "." whatever the locale.
long double ReadNumber(std::string_view text);

// The single reading's fast way, for tests: the single nearest to ReadNumber's value, computed in
// double precision for a text of at most 15 significant digits whose value is a whole number
// below 10^15 or has at most 8 decimals (false for any other text), where that gives the same
// single.
bool ReadSingleFast(std::string_view text, float& value);

// Reads a number and holds it as a single-precision float (the nearest one, ties to even).
// Throws EOverflow, naming the text, when the value is beyond the single-precision range.
float ReadSingle(std::string_view text);

// "%0.3f" of the exact value of x, with ties rounded away from zero ("-0.000" keeps its sign,
// as printf does). Any finite float is written in full fixed notation.
std::string FormatFixed3(float x);

// Room for any FormatFixed3 text: a sign, the 39 whole digits of the largest float, "." and
// three decimals.
constexpr std::size_t kFixed3Room = 48;

// FormatFixed3 written into out, which has room for kFixed3Room bytes; returns the length.
std::size_t FormatFixed3(float x, char* out);

// The altitude text: x widened exactly to double, rounded to the nearest whole number with
// ties to even, written without decimals, "+" or negative zero. Throws EInvalidOp when the
// magnitude is 2^63 or more.
std::string FormatWhole(float x);

// Decimal text of a count: no sign for non-negative values, no leading zeros.
std::string IntToStr(long long n);

// A text as shown inside a message: at most 60 bytes, control characters as "?".
std::string Shown(std::string_view text);

// A byte as two upper-case hexadecimal digits ("0A"), as messages name bytes.
std::string Hex2(unsigned byte);

// True when the text holds a control character (a byte below 32).
bool HasControlCharacter(std::string_view text);

}  // namespace skarvel
