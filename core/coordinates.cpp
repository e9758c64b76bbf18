// Latitudes and longitudes in route-file form (N48.354) from every form a plan or data gives.
#include "core/coordinates.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"

namespace skarvel {

namespace {

// The value of a digit string when it is below limit, else limit.
unsigned SmallValue(std::string_view digits, unsigned limit) {
  unsigned value = 0;
  for (char d : digits) {
    value = value * 10 + static_cast<unsigned>(d - '0');
    if (value >= limit) return limit;
  }
  return value;
}

bool AllZero(std::string_view digits) {
  return digits.find_first_not_of('0') == std::string_view::npos;
}

// floor(k * 0.digits) and the digits of what is left below 1, exactly.
unsigned MultiplyFraction(std::string_view digits, unsigned k, std::string& rest) {
  rest.assign(digits.size(), '0');
  unsigned carry = 0;
  for (std::size_t i = digits.size(); i > 0; --i) {
    const unsigned v = static_cast<unsigned>(digits[i - 1] - '0') * k + carry;
    rest[i - 1] = static_cast<char>('0' + v % 10);
    carry = v / 10;
  }
  return carry;
}

// 1 when 0.a + 0.b reaches 1, else 0.
unsigned FractionSumCarry(std::string_view a, std::string_view b) {
  unsigned carry = 0;
  for (std::size_t i = std::max(a.size(), b.size()); i > 0; --i) {
    const unsigned da = i <= a.size() ? static_cast<unsigned>(a[i - 1] - '0') : 0;
    const unsigned db = i <= b.size() ? static_cast<unsigned>(b[i - 1] - '0') : 0;
    carry = (da + db + carry) / 10;
  }
  return carry;
}

// The hemisphere, the degrees and three decimals: a thousandths of 1000 carries into the
// degrees, which keep their width ("089" becomes "090").
std::string RouteCoordinate(char hemisphere, std::string_view degrees, unsigned thousandths) {
  std::string text(1, hemisphere);
  if (thousandths >= 1000)
    text += AddDecimal(degrees, "1");
  else
    text += degrees;
  thousandths %= 1000;
  const char decimals[] = {'.', static_cast<char>('0' + thousandths / 100),
                           static_cast<char>('0' + thousandths / 10 % 10),
                           static_cast<char>('0' + thousandths % 10)};
  return text.append(decimals, sizeof decimals);
}

// Hemisphere letter, degrees, a degree mark, then whole minutes ' and optional seconds ", or
// decimal minutes '.
bool ConvertDegreesMinutes(std::string_view text, bool latitude, std::string& result) {
  const char hemisphere = UpperAscii(text[0]);
  if (latitude ? hemisphere != 'N' && hemisphere != 'S' : hemisphere != 'E' && hemisphere != 'W')
    return false;
  // A cursor over the field; blanks between the parts are optional.
  std::size_t at = 1;
  const auto skipBlanks = [&] {
    while (at < text.size() && text[at] == ' ') ++at;
  };
  const auto take = [&](std::string_view what) {
    if (text.substr(at, what.size()) != what) return false;
    at += what.size();
    return true;
  };
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return text.substr(from, at - from);
  };
  // Digits, then optionally a point and more digits: false when digits are missing.
  const auto number = [&](std::string_view& whole, std::string_view& fraction) {
    whole = digits();
    if (whole.empty()) return false;
    if (!take(".")) return true;
    fraction = digits();
    return !fraction.empty();
  };
  skipBlanks();
  const std::string_view degrees = digits();
  if (degrees.empty()) return false;
  skipBlanks();
  if (!take("\xC2\xB0") && !take("*")) return false;
  skipBlanks();
  std::string_view minutes, minutesFraction, seconds, secondsFraction;
  if (!number(minutes, minutesFraction)) return false;
  const bool decimalMinutes = !minutesFraction.empty();
  skipBlanks();
  if (!take("'")) return false;
  skipBlanks();
  if (!decimalMinutes && at != text.size()) {
    if (!number(seconds, secondsFraction)) return false;
    skipBlanks();
    if (!take("\"")) return false;
    skipBlanks();
  }
  if (at != text.size()) return false;

  const unsigned limit = latitude ? 90 : 180;
  const unsigned m = SmallValue(minutes, 60), sec = SmallValue(seconds, 60);
  const unsigned deg = SmallValue(degrees, limit + 1);
  if (m >= 60 || sec >= 60 || deg > limit) return false;
  if (deg == limit && !(AllZero(minutes) && AllZero(minutesFraction) && AllZero(seconds) &&
                        AllZero(secondsFraction)))
    return false;

  // The fraction of a degree is (60 m + s) / 3600; in thousandths, rounded half up, that is
  // floor((floor(300 m + 5 s) + 9) / 18), and the floor needs only exact decimal digits.
  std::string restM, restS;
  const unsigned whole = 300 * m + 5 * sec + MultiplyFraction(minutesFraction, 300, restM) +
                         MultiplyFraction(secondsFraction, 5, restS) +
                         FractionSumCarry(restM, restS);
  result = RouteCoordinate(hemisphere, degrees, (whole + 9) / 18);
  return true;
}

}  // namespace

std::string ConvertCoordinate(std::string_view coordinate) {
  // The trimmed text without its first "*" and its first "'"; the degree text ends at the first
  // blank, the minutes follow it.
  std::string text(TrimView(coordinate));
  std::size_t size = 0, blank = std::string_view::npos;
  bool star = false, quote = false;
  for (const char c : text) {  // in place: the kept bytes never overtake the read ones
    if (c > '*') {             // digits, letters, the point: none of the bytes looked for
      text[size++] = c;
    } else if (c == '*' && !star) {
      star = true;
    } else if (c == '\'' && !quote) {
      quote = true;
    } else {
      if (c == ' ' && blank == std::string_view::npos) blank = size;
      text[size++] = c;
    }
  }
  text.resize(size);
  const std::string_view degrees = std::string_view(text).substr(0, blank);
  const std::string_view rest = blank == std::string_view::npos
                                    ? std::string_view()
                                    : std::string_view(text).substr(blank + 1);

  // One correctly rounded single division; the sign of negative minutes is dropped, as for a
  // quotient below 1.000. A finite quotient always ends in a point and three digits.
  const std::string magnitude = FormatFixed3(std::fabs(ReadSingle(rest) / 60.0f));
  const std::string_view whole = std::string_view(magnitude).substr(0, magnitude.size() - 4);
  const std::string_view fraction = std::string_view(magnitude).substr(magnitude.size() - 4);

  if (whole == "0") return std::string(degrees).append(fraction);

  // Minutes of 59.97 and more reach the next degree. Where the degree text is a hemisphere
  // letter and digits (N48* 60' is N49.000), the whole degrees are carried into its number;
  // any other degree text is followed by the whole quotient, so no text names a point a
  // degree or more away from the plan's.
  const char lead = degrees.empty() ? '\0' : UpperAscii(degrees.front());
  const std::size_t letters = lead >= 'A' && lead <= 'Z' ? 1 : 0;
  const std::string_view number = degrees.substr(letters);
  if (!number.empty() && std::all_of(number.begin(), number.end(), IsDigit))
    return std::string(degrees.substr(0, letters)) + AddDecimal(number, whole) +
           std::string(fraction);
  return std::string(degrees) + magnitude;
}

bool ConvertXmlCoordinate(std::string_view text, bool latitude, std::string& result) {
  text = TrimView(text);
  if (text.empty()) return false;
  const char c = UpperAscii(text[0]);
  if (c >= 'A' && c <= 'Z') return ConvertDegreesMinutes(text, latitude, result);
  return ConvertDecimalCoordinate(text, latitude, result);
}

bool ConvertDecimalCoordinate(std::string_view text, bool latitude, std::string& result) {
  TNumberText n;
  if (!IsDecimalNumber(text, &n)) return false;
  const std::string_view fraction = n.Fraction;
  std::string_view whole = n.Whole;
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  const unsigned limit = latitude ? 90 : 180;
  const unsigned deg = SmallValue(whole, limit + 1);
  if (deg > limit || (deg == limit && !AllZero(fraction))) return false;
  // The sign of the value before rounding: -0.0 is north, -0.0004 south.
  const bool negative = n.Negative && !(AllZero(whole) && AllZero(fraction));

  unsigned t = 0;
  for (std::size_t i = 0; i < 3; ++i)
    t = t * 10 + (i < fraction.size() ? static_cast<unsigned>(fraction[i] - '0') : 0);
  if (fraction.size() > 3 && fraction[3] >= '5') ++t;  // ties away from zero
  result = RouteCoordinate(latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E'),
                           whole.empty() ? "0" : whole, t);
  return true;
}

bool ConvertDoubleCoordinate(double value, bool latitude, std::string& result) {
  if (!std::isfinite(value) || std::fabs(value) > (latitude ? 90 : 180)) return false;
  const bool negative = value < 0;
  result =
      (latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E')) + FormatFixed3(std::fabs(value));
  return true;
}

}  // namespace skarvel
