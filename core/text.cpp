// Text and number rules shared by the plan parsers and the route writer.
#include "core/text.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/errors.h"

// Single-precision results must be exact: a float quotient kept in an x87 register at higher
// precision gives other coordinates than the stored single. On i686 build with -msse2 -mfpmath=sse.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "floats must be evaluated at their own precision (on i686: -msse2 -mfpmath=sse)"
#endif
static_assert(std::numeric_limits<long double>::digits == 64,
              "numbers are read at extended precision: long double must have a 64-bit significand");
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == sizeof(std::uint32_t),
              "coordinates are written from the fields of an IEEE single");

namespace skarvel {

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Doubles a decimal digit string in place.
void DoubleDecimal(std::string& digits) {
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = (*it - '0') * 2 + carry;
    *it = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  if (carry) digits.insert(digits.begin(), static_cast<char>('0' + carry));
}

// More significant digits than any halfway point between two extended values needs
// (about 11,500 for the smallest subnormals); the rest only matters as "zero or not".
constexpr std::size_t kMaxSignificantDigits = 12000;
// Far enough beyond the extended range (about 1e-4951 to 1.19e4932) to decide without reading.
constexpr long long kDecimalExponentLimit = 5200;

// Windows-1252's characters for the bytes 80 to 9F; 0 where it has none.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char16_t Windows1252Char(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kWindows1252[byte - 0x80] : byte;
}

std::string_view TrimView(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlankOrControl(s[b])) ++b;
  while (e > b && IsBlankOrControl(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperAscii(c);
  return r;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    // Equal bytes pass with one test; bytes that differ only in bit 5 are the same letter in
    // the other case when they are letters at all.
    if (a[i] != b[i] && ((a[i] ^ b[i]) != 0x20 || UpperAscii(a[i]) != UpperAscii(b[i])))
      return false;
  return true;
}

namespace {

// A number text of few significant digits, read as a whole number and a power of ten.
struct TShortDecimal {
  bool Negative = false;
  std::uint64_t Digits = 0;  // the significant digits as a whole number
  int Significant = 0;       // how many: digits after the leading zeros
  long long Exponent = 0;    // the value is Digits * 10^Exponent
};

// The number grammar of ReadNumber; false for a text it does not match and for one of more than
// maxDigits significant digits (maxDigits <= 19, so that Digits never overflows).
bool ScanShortDecimal(std::string_view t, int maxDigits, TShortDecimal& d) {
  const char* p = t.data();
  const char* const end = p + t.size();
  // Digits are taken in runs; a run of more than 19 digits may wrap Digits around, but its
  // count then exceeds maxDigits and the text is refused.
  const auto digitRun = [&] {
    const char* const from = p;
    for (unsigned digit; p < end && (digit = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
      d.Digits = d.Digits * 10 + digit;
    return static_cast<int>(p - from);
  };
  const auto zeros = [&] {
    const char* const from = p;
    while (p < end && *p == '0') ++p;
    return static_cast<int>(p - from);
  };
  while (p < end && *p == ' ') ++p;
  if (p < end && (*p == '+' || *p == '-')) d.Negative = *p++ == '-';
  bool mantissa = zeros() > 0;
  int whole = digitRun();
  mantissa = mantissa || whole > 0;
  d.Significant = whole;
  if (p < end && *p == '.') {
    ++p;
    mantissa = true;  // "." alone reads as zero, as in the general reading
    int fraction = 0;
    if (d.Significant == 0) fraction = zeros();  // zeros after the point lead too
    const int digits = digitRun();
    fraction += digits;
    d.Significant += digits;
    d.Exponent = -fraction;
  }
  if (!mantissa || d.Significant > maxDigits) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNegative = false;
    if (p < end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
    long long e = 0;
    for (unsigned digit; p < end && (digit = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
      if (e < 1000000) e = e * 10 + digit;
    d.Exponent += expNegative ? -e : e;
  }
  while (p < end && *p == ' ') ++p;
  return p == end;
}

// The single fast path's limits. Up to 15 significant digits make a whole number below 2^53,
// exact in a double, as are the powers of ten up to 10^22; one double operation then rounds
// once. A whole number below 2^53 is exact, so rounding it to single rounds once as well.
// A quotient of k <= 8 decimals lies at least 2^-50.8 of its size away from any halfway point
// m * 2^j between two singles unless it is one: the distance is a whole multiple of 10^-k when
// j >= -k, and the quotient is below 10^(15-k); otherwise it is a whole multiple of
// 2^j / 5^k, with 2^j at least 2^-26 of the quotient. The double quotient (within 2^-53 of its
// size) and the extended one (within 2^-64) therefore round to the single that the exact value
// rounds to, and both readings give the same single.
constexpr int kSingleFastDigits = 15;
constexpr long long kSingleFastDecimals = 8;
constexpr double kDoublePowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

bool ReadSingleFast(std::string_view t, float& value) {
  TShortDecimal d;
  if (!ScanShortDecimal(t, kSingleFastDigits, d)) return false;
  double magnitude;
  if (d.Digits == 0) {
    magnitude = 0;
  } else if (d.Exponent >= 0) {
    if (d.Significant + d.Exponent > kSingleFastDigits) return false;            // below 10^15
    magnitude = static_cast<double>(d.Digits) * kDoublePowersOfTen[d.Exponent];  // exact
  } else {
    const long long decimals = -d.Exponent;
    if (decimals > kSingleFastDecimals) return false;
    magnitude = static_cast<double>(d.Digits) / kDoublePowersOfTen[decimals];
  }
  const float single = static_cast<float>(magnitude);
  value = d.Negative ? -single : single;
  return true;
}

long double ReadNumber(std::string_view t) {
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n && t[i] == ' ') ++i;  // blanks only: a tab makes the text unreadable
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';

  // The value is digits * 10^exponent; leading zeros are dropped, a long tail is folded
  // into one sticky digit so that rounding still sees "a little more than".
  std::string digits;
  long long exponent = 0;
  bool mantissa = false;
  bool tailNonZero = false;
  auto takeDigit = [&](char c, bool fraction) {
    if (fraction) --exponent;
    if (digits.empty() && c == '0') return;
    if (digits.size() < kMaxSignificantDigits) {
      digits += c;
    } else {
      ++exponent;  // dropped digit: the kept ones move one place up
      tailNonZero = tailNonZero || c != '0';
    }
  };
  while (i < n && IsDigit(t[i])) {
    mantissa = true;
    takeDigit(t[i++], false);
  }
  if (i < n && t[i] == '.') {
    mantissa = true;
    ++i;
    while (i < n && IsDigit(t[i])) takeDigit(t[i++], true);
  }
  if (!mantissa) return 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) expNegative = t[i++] == '-';
    long long e = 0;  // saturates: anything this large is out of range anyway
    while (i < n && IsDigit(t[i])) {
      if (e < 1000000000LL) e = e * 10 + (t[i] - '0');
      ++i;
    }
    exponent += expNegative ? -e : e;
  }
  while (i < n && t[i] == ' ') ++i;
  if (i != n) return 0;

  if (digits.empty()) return negative ? -0.0L : 0.0L;
  if (tailNonZero) {
    digits += '1';
    --exponent;
  }
  const long long magnitude = exponent + static_cast<long long>(digits.size());
  if (magnitude > kDecimalExponentLimit) return 0;  // beyond the extended range
  if (magnitude < -kDecimalExponentLimit) return negative ? -0.0L : 0.0L;

  // Handing strtold digits and an exponent, with no decimal point, keeps it locale-free.
  std::string normal = digits + "e" + std::to_string(exponent);
  errno = 0;
  long double v = std::strtold(normal.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return 0;
  return negative ? -v : v;
}

float ReadSingle(std::string_view text) {
  float fast;
  if (ReadSingleFast(text, fast)) return fast;
  const float f = static_cast<float>(ReadNumber(text));
  if (std::isinf(f)) {
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown) shown += "...";
    throw EOverflow("number \"" + shown + "\" is out of single-precision range");
  }
  return f;
}

std::size_t FormatFixed3(float x, char* out) {
  const auto put = [](char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  };
  if (std::isnan(x)) return static_cast<std::size_t>(put(out, "nan") - out);
  if (std::isinf(x)) return static_cast<std::size_t>(put(out, x < 0 ? "-inf" : "inf") - out);
  // |x| = m * 2^shift exactly, m a whole number below 2^24, taken from the float's own fields.
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const unsigned biased = (bits >> 23) & 0xFF;
  const std::uint64_t m = biased != 0 ? (bits & 0x7FFFFF) | 0x800000 : bits & 0x7FFFFF;
  const int shift = (biased != 0 ? static_cast<int>(biased) : 1) - 150;

  char* p = out;
  if (bits >> 31) *p++ = '-';
  unsigned thousandths = 0;
  if (shift >= 0) {
    std::string whole = std::to_string(m);
    for (int k = 0; k < shift; ++k) DoubleDecimal(whole);
    p = put(p, whole);
  } else {
    const int k = -shift;
    const std::uint64_t scaled = m * 1000;  // below 2^34
    std::uint64_t q = 0;
    if (k < 64) {
      q = scaled >> k;
      const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
      if (rest >= (std::uint64_t{1} << (k - 1))) ++q;  // ties away from zero
    }
    char digits[20];
    char* d = digits + sizeof digits;
    std::uint64_t whole = q / 1000;
    do {
      *--d = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    p = put(p, std::string_view(d, static_cast<std::size_t>(digits + sizeof digits - d)));
    thousandths = static_cast<unsigned>(q % 1000);
  }
  *p++ = '.';
  *p++ = static_cast<char>('0' + thousandths / 100);
  *p++ = static_cast<char>('0' + thousandths / 10 % 10);
  *p++ = static_cast<char>('0' + thousandths % 10);
  return static_cast<std::size_t>(p - out);
}

std::string FormatFixed3(float x) {
  char text[kFixed3Room];
  return std::string(text, FormatFixed3(x, text));
}

std::string FormatWhole(float x) {
  const double d = x;
  if (!(std::fabs(d) < 9223372036854775808.0)) {
    const std::string exact = FormatFixed3(x);
    throw EInvalidOp("altitude " + exact.substr(0, exact.size() - 4) +
                     " cannot be rounded to a whole number");
  }
  double whole = std::trunc(d);
  const double rest = std::fabs(d - whole);  // exact
  const double away = d < 0 ? -1.0 : 1.0;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += away;
  return IntToStr(static_cast<long long>(whole));  // a zero result never keeps its sign
}

std::string IntToStr(long long n) { return std::to_string(n); }

std::string Shown(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string shown(text.substr(0, kShown));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  if (text.size() > kShown) shown += "...";
  return shown;
}

bool HasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

std::string Hex2(unsigned byte) {
  const char* digits = "0123456789ABCDEF";
  return std::string{digits[byte >> 4 & 15], digits[byte & 15]};
}

}  // namespace skarvel
