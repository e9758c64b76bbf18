// Text and number rules shared by the plan parsers and the route writer.
#include "core/text.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/errors.h"

// Single-precision results must be exact: a float quotient kept in an x87 register at higher
// precision gives other coordinates than the stored single. On i686 build with -msse2 -mfpmath=sse.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "floats must be evaluated at their own precision (on i686: -msse2 -mfpmath=sse)"
#endif
static_assert(std::numeric_limits<long double>::digits == 64,
              "numbers are read at extended precision: long double must have a 64-bit significand");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == sizeof(std::uint64_t),
              "numbers are written from the fields of an IEEE double");

namespace skarvel {

namespace {

// More significant digits than any halfway point between two extended values needs
// (about 11,500 for the smallest subnormals); the rest only matters as "zero or not".
constexpr std::size_t kMaxSignificantDigits = 12000;
// Far enough beyond the extended range (about 1e-4951 to 1.19e4932) to decide without reading.
constexpr long long kDecimalExponentLimit = 5200;

// ReadNumber's grammar (text.h) into n, as constructed: false for a text it does not match.
bool ScanNumber(std::string_view t, TNumberText& n) {
  std::size_t i = 0;
  long long significant = 0;
  std::uint64_t value = 0;  // kept here, not in n, while the digits are read
  const auto digits = [&] {
    const std::size_t from = i;
    if (significant == 0)
      while (i < t.size() && t[i] == '0') ++i;  // leading zeros
    for (unsigned d; i < t.size() && (d = static_cast<unsigned char>(t[i]) - '0') <= 9; ++i)
      if (++significant <= 19) value = value * 10 + d;
    return t.substr(from, i - from);
  };
  while (i < t.size() && t[i] == ' ') ++i;  // blanks only: a tab makes the text unreadable
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) n.Negative = t[i++] == '-';
  n.Whole = digits();
  n.Point = i < t.size() && t[i] == '.';
  if (n.Point) {
    ++i;
    n.Fraction = digits();
  }
  if (n.Whole.empty() && !n.Point) return false;
  n.Significant = significant;
  n.Digits = value;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    for (; i < t.size() && IsDigit(t[i]); ++i)  // saturates: this large is out of range anyway
      if (n.Exponent < 1000000000LL) n.Exponent = n.Exponent * 10 + (t[i] - '0');
    if (negative) n.Exponent = -n.Exponent;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  return i == t.size();
}

}  // namespace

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

bool IsDecimalNumber(std::string_view text, TNumberText* parts) {
  TNumberText n;
  if (text.find_first_not_of("0123456789.+-") != std::string_view::npos || !ScanNumber(text, n) ||
      (n.Whole.empty() && n.Fraction.empty()))
    return false;
  if (parts != nullptr) *parts = n;
  return true;
}

std::string AddDecimal(std::string_view a, std::string_view b) {
  std::string sum(std::max(a.size(), b.size()), '0');
  int carry = 0;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    sum[sum.size() - 1 - i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  return carry ? "1" + sum : sum;
}

namespace {

// The single fast path's limits. Up to 15 significant digits make a whole number below 2^53,
// exact in a double, as are the powers of ten up to 10^22; one double operation then rounds
// once. A whole number below 2^53 is exact, so rounding it to single rounds once as well.
// A quotient of k <= 8 decimals lies at least 2^-50.8 of its size away from any halfway point
// m * 2^j between two singles unless it is one: the distance is a whole multiple of 10^-k when
// j >= -k, and the quotient is below 10^(15-k); otherwise it is a whole multiple of
// 2^j / 5^k, with 2^j at least 2^-26 of the quotient. The double quotient (within 2^-53 of its
// size) and the extended one (within 2^-64) therefore round to the single that the exact value
// rounds to, and both readings give the same single.
constexpr long long kSingleFastDigits = 15;
constexpr long long kSingleFastDecimals = 8;
constexpr double kDoublePowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

bool ReadSingleFast(std::string_view t, float& value) {
  TNumberText n;
  if (!ScanNumber(t, n)) return false;
  const long long exponent = n.Exponent - static_cast<long long>(n.Fraction.size());
  if (n.Significant > kSingleFastDigits) return false;
  double magnitude = 0;
  if (n.Digits != 0 && exponent >= 0) {
    if (n.Significant + exponent > kSingleFastDigits) return false;            // below 10^15
    magnitude = static_cast<double>(n.Digits) * kDoublePowersOfTen[exponent];  // exact
  } else if (n.Digits != 0) {
    if (-exponent > kSingleFastDecimals) return false;
    magnitude = static_cast<double>(n.Digits) / kDoublePowersOfTen[-exponent];
  }
  const float single = static_cast<float>(magnitude);
  value = n.Negative ? -single : single;
  return true;
}

long double ReadNumber(std::string_view t) {
  TNumberText n;
  if (!ScanNumber(t, n)) return 0;
  // The value is digits * 10^exponent; leading zeros are dropped, a long tail is folded
  // into one sticky digit so that rounding still sees "a little more than".
  std::string digits;
  long long exponent = n.Exponent - static_cast<long long>(n.Fraction.size());
  bool tailNonZero = false;
  for (const std::string_view part : {n.Whole, n.Fraction})
    for (const char c : part) {
      if (digits.empty() && c == '0') continue;
      if (digits.size() < kMaxSignificantDigits) {
        digits += c;
      } else {
        ++exponent;  // dropped digit: the kept ones move one place up
        tailNonZero = tailNonZero || c != '0';
      }
    }
  if (digits.empty()) return n.Negative ? -0.0L : 0.0L;
  if (tailNonZero) {
    digits += '1';
    --exponent;
  }
  const long long magnitude = exponent + static_cast<long long>(digits.size());
  if (magnitude > kDecimalExponentLimit) return 0;  // beyond the extended range
  if (magnitude < -kDecimalExponentLimit) return n.Negative ? -0.0L : 0.0L;

  // Handing strtold digits and an exponent, with no decimal point, keeps it locale-free.
  std::string normal = digits + "e" + std::to_string(exponent);
  errno = 0;
  long double v = std::strtold(normal.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return 0;
  return n.Negative ? -v : v;
}

float ReadSingle(std::string_view text) {
  float fast;
  if (ReadSingleFast(text, fast)) return fast;
  const float f = static_cast<float>(ReadNumber(text));
  if (std::isinf(f)) {
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown) shown += "...";
    throw EPlanError("number \"" + shown + "\" is out of single-precision range");
  }
  return f;
}

std::string FormatFixed3(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // |x| = m * 2^shift exactly, m a whole number below 2^53, taken from the double's own fields.
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const unsigned biased = (bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased != 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
  const int shift = (biased != 0 ? static_cast<int>(biased) : 1) - 1075;

  const bool negative = bits >> 63;
  if (shift >= 0) {
    std::string whole = std::to_string(m);
    for (int k = 0; k < shift; ++k) whole = AddDecimal(whole, whole);
    return (negative ? "-" : "") + whole + ".000";
  }
  // |x| in thousandths, ties away from zero; below 2^-11 (k >= 64) it is 0.
  const int k = -shift;
  const std::uint64_t scaled = m * 1000;  // below 2^63
  std::uint64_t q = 0;
  if (k < 64) {
    q = scaled >> k;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
    if (rest >= (std::uint64_t{1} << (k - 1))) ++q;
  }
  char digits[24];
  char* d = std::end(digits);
  for (int i = 0; i < 3; ++i, q /= 10) *--d = static_cast<char>('0' + q % 10);
  *--d = '.';
  do {
    *--d = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q != 0);
  if (negative) *--d = '-';
  return std::string(d, std::end(digits));
}

std::string FormatWhole(float x) {
  const double d = x;
  if (!(std::fabs(d) < 9223372036854775808.0)) {
    const std::string exact = FormatFixed3(x);
    throw EPlanError("altitude " + exact.substr(0, exact.size() - 4) +
                     " cannot be rounded to a whole number");
  }
  double whole = std::trunc(d);
  const double rest = std::fabs(d - whole);  // exact
  const double away = d < 0 ? -1.0 : 1.0;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += away;
  return std::to_string(static_cast<long long>(whole));  // a zero never keeps its sign
}

std::string Shown(std::string_view text) {
  constexpr std::size_t kShown = 60;
  std::string shown(text.substr(0, kShown));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  if (text.size() > kShown) shown += "...";
  return shown;
}

std::string Hex2(unsigned byte) {
  const char* digits = "0123456789ABCDEF";
  return std::string{digits[byte >> 4 & 15], digits[byte & 15]};
}

}  // namespace skarvel
