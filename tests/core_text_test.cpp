// Number reading and formatting: the rules that decide the digits of a route file.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/text.h"

namespace skarvel {
namespace {

// The fast path is held against the exact reading over a million texts in an optimized build, a
// tenth of them in the unoptimized sanitizer build, where the exact reading is twenty times
// slower.
#ifdef NDEBUG
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif

TEST(Text, TrimRemovesControlBytesAndBlanksOnlyAtTheEnds) {
  EXPECT_EQ(TrimView(" \t\r\n\x01 a b \x1f "), "a b");
  EXPECT_EQ(TrimView("\x80x\xff"), "\x80x\xff");  // bytes of 128 and above are text
  EXPECT_EQ(TrimView(" \t "), "");
  EXPECT_EQ(UpperCase("azAZ09\xe4\xfc-"), "AZAZ09\xe4\xfc-");
  EXPECT_TRUE(SameTextAscii("WayPoint.1", "waypoint.1"));
  EXPECT_FALSE(SameTextAscii("\xe4", "\xc4"));
  for (const char c : std::string_view("@[\\]^_"))  // one bit apart, as letters are, but no letters
    EXPECT_FALSE(SameTextAscii(std::string(1, c), std::string(1, static_cast<char>(c | 0x20)))) << c;
  EXPECT_FALSE(SameTextAscii("a", "ab"));
}

TEST(Text, ReadNumberGrammar) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"1.5", 1.5f},
      {"  -2.25  ", -2.25f},
      {"+7", 7.0f},
      {"007", 7.0f},
      {"5.", 5.0f},
      {".5", 0.5f},
      {".", 0.0f},
      {"1e", 1.0f},
      {"1e+", 1.0f},
      {"1E2", 100.0f},
      {"1e-2", 0.01f},
      {"-1.5e+3", -1500.0f},
      {"+001486.00", 1486.0f},
      {"000.000e0005", 0.0f},
      {"16777217", 16777216.0f},  // held as the nearest single
      {"1e-50", 0.0f},            // too small for a single: silently 0
      {"1e-5000", 0.0f},
      {"1e4933", 0.0f},
      {"-1e99999999999", 0.0f},  // beyond extended range
      // Unreadable texts read as 0.
      {"", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"1.2.3", 0.0f},
      {"1,5", 0.0f},
      {"1 000", 0.0f},
      {"\t1", 0.0f},
      {"1\t", 0.0f},
      {"12'", 0.0f},
      {"e5", 0.0f},
      {"1e5e", 0.0f},
      {"abc", 0.0f},
      {"0x10", 0.0f},
      {"inf", 0.0f},
      {"nan", 0.0f},
      {"++1", 0.0f},
      {"1e--1", 0.0f},
      {"- 1", 0.0f},
      {"1 e2", 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSingle(c.text), c.value) << '"' << c.text << '"';
  EXPECT_TRUE(std::signbit(ReadSingle("-0.0")));
}

TEST(Text, ReadNumberIsExtendedThenSingle) {
  // 1 + 2^-24 is halfway between two singles; the tail below lies past extended precision,
  // so the extended value is the halfway point itself and the single rounds to even (1.0),
  // while the decimal's own nearest single is the one above.
  const char* text = "1.0000000596046447753906250001";
  EXPECT_EQ(std::strtof(text, nullptr), 1.00000011920928955078125f);
  EXPECT_EQ(ReadSingle(text), 1.0f);
  EXPECT_EQ(ReadNumber("0.1"), 0.1L);
  // A tail far beyond the significant digits still decides a tie of extended precision.
  const std::string half =
      "1.0000000000000000000542101086242752217003726400434970855712890625";  // 1 + 2^-64
  EXPECT_EQ(ReadNumber(half), 1.0L);
  EXPECT_EQ(ReadNumber(half + std::string(15000, '0') + "1"), 1.0L + 0x1p-63L);
  EXPECT_EQ(ReadSingle("0." + std::string(20000, '0') + "1e20001"), 1.0f);
}

TEST(Text, ReadNumberAgreesWithTheCLibraryOnWellFormedNumbers) {
  // Well-formed numbers of every shape: our digit and exponent bookkeeping must give the
  // C library's correctly rounded extended value (0 where it overflows).
  std::mt19937 random(12345);
  auto digits = [&](int most) {
    std::string d(std::uniform_int_distribution<int>(1, most)(random), '0');
    for (char& c : d) c = static_cast<char>('0' + random() % 10);
    return d;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text = (random() % 2) ? "-" : "";
    text += digits(i % 7 == 0 ? 40 : 12);
    if (random() % 2) text += "." + digits(25);
    if (random() % 2) {
      const int range = (i % 3 == 0) ? 5100 : 60;
      text += "e" + std::to_string(std::uniform_int_distribution<int>(-range, range)(random));
    }
    errno = 0;
    long double expected = std::strtold(text.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(expected)) expected = 0;
    EXPECT_EQ(ReadNumber(text), expected) << text;
  }
}

// The single fast path must give the single of the extended reading on every text it takes,
// above all on texts a hair from the halfway point between two singles, where a reading that
// rounds twice could land on the other neighbour.
TEST(Text, ReadSingleFastPathAgreesWithTheExtendedReading) {
  // 1.4 million texts in an optimized build.
  std::mt19937_64 random(20261216);
  long fastTaken = 0, texts = 0;
  const auto check = [&](const std::string& text) {
    ++texts;
    float fast = 0;
    if (!ReadSingleFast(text, fast)) return;
    ++fastTaken;
    const float extended = static_cast<float>(ReadNumber(text));
    if (std::memcmp(&fast, &extended, sizeof fast) != 0) ADD_FAILURE() << text;
  };
  for (int i = 0; i < 100000 * kScale; ++i) {
    // Up to 17 digits, a point anywhere, a sign, an exponent, blanks.
    std::string digits;
    for (int k = 1 + static_cast<int>(random() % 17); k > 0; --k)
      digits += static_cast<char>('0' + random() % 10);
    const std::size_t point = random() % (digits.size() + 1);
    std::string t = (random() % 3 == 0 ? "-" : "") + digits.substr(0, point) +
                    (random() % 4 ? "." : "") + digits.substr(point);
    if (random() % 3 == 0) t += "e" + std::to_string(static_cast<int>(random() % 25) - 12);
    if (random() % 8 == 0) t = " " + t + " ";
    check(t);
  }
  char text[64];
  for (int i = 0; i < 20000 * kScale; ++i) {
    // Halfway between a random single below 2^50 and the next one up, exact in double, written
    // with 0 to 9 decimals and to 8 to 16 significant digits.
    const float f = std::ldexp(static_cast<float>(random() % (1 << 23)) + 0x1p23f,
                               static_cast<int>(random() % 76) - 49);
    const double half = (static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2;
    for (int decimals = 0; decimals <= 9; ++decimals) {
      std::snprintf(text, sizeof text, "%.*f", decimals, half);
      check(text);
    }
    for (int precision = 8; precision <= 16; ++precision) {
      std::snprintf(text, sizeof text, "%.*g", precision, half);
      check(text);
    }
  }
  EXPECT_GT(fastTaken, texts / 3) << "the fast path took too few of " << texts << " texts";
}

// A thread whose x87 unit computes at double precision (the state a new thread starts in on
// Windows) must still read numbers at extended precision.
TEST(Text, ReadNumberIsExactWhateverTheX87ControlWord) {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
  unsigned short saved;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  const unsigned short doublePrecision = 0x027F;
  __asm__ volatile("fldcw %0" : : "m"(doublePrecision) : "memory");
  const long double tenth = ReadNumber("0.1"), third = ReadNumber("-0.3333333333");
  __asm__ volatile("fldcw %0" : : "m"(saved) : "memory");
  EXPECT_EQ(tenth, 0.1L);
  EXPECT_EQ(third, -0.3333333333L);
#else
  GTEST_SKIP() << "no x87 unit";
#endif
}

TEST(Text, ReadSingleOverflowNamesTheNumber) {
  EXPECT_EQ(ReadSingle("3.4028235677e38"), FLT_MAX);  // rounds down to the largest single
  const char* tooLarge[] = {"1e39", "-1e39", "3.4028235679e38", "1e4000"};
  for (const char* text : tooLarge) EXPECT_THROW(ReadSingle(text), EPlanError) << text;
  try {
    ReadSingle("1e39");
    FAIL();
  } catch (const EPlanError& e) {
    EXPECT_STREQ(e.what(), "number \"1e39\" is out of single-precision range");
  }
}

TEST(Text, FormatFixed3RoundsTheExactValueAwayFromZero) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0625f, "0.063"},
      {-0.0625f, "-0.063"},  // exact ties: away from zero, unlike printf
      {0.1875f, "0.188"},
      {0.3125f, "0.313"},
      {0.0f, "0.000"},
      {-0.0f, "-0.000"},
      {1e-45f, "0.000"},
      {0.0005f, "0.001"},  // 0.000500000023748...: above the tie
      {0.9995f, "0.999"},  // 0.999499976634979...: below it
      {28.64f / 60, "0.477"},
      {1.0f, "1.000"},
      {2.5f, "2.500"},
      {123456.789f, "123456.789"},  // 123456.7890625
      {1e10f, "10000000000.000"},
      {FLT_MAX, "340282346638528859811704183484516925440.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixed3(c.value), c.text) << c.value;
}

TEST(Text, FormatWholeRoundsTiesToEven) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.5f, "0"},
      {1.5f, "2"},
      {2.5f, "2"},
      {429.5f, "430"},
      {430.5f, "430"},
      {-2.5f, "-2"},
      {-15.2f, "-15"},
      {-0.4f, "0"},
      {-0.0f, "0"},
      {1486.0f, "1486"},
      {0.49999997f, "0"},
      {16777216.0f, "16777216"},
      {9223371487098961920.0f, "9223371487098961920"},  // the largest single below 2^63
      {-9223371487098961920.0f, "-9223371487098961920"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatWhole(c.value), c.text) << c.value;
  EXPECT_THROW(FormatWhole(9223372036854775808.0f), EPlanError);
  EXPECT_THROW(FormatWhole(-9223372036854775808.0f), EPlanError);
  try {
    FormatWhole(1e19f);
    FAIL();
  } catch (const EPlanError& e) {
    EXPECT_STREQ(e.what(), "altitude 9999999980506447872 cannot be rounded to a whole number");
  }
}

}  // namespace
}  // namespace skarvel
