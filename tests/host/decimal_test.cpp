#include "model/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kUntouched = -1234.5;

/// What the reader makes of `text` must be what the library makes of it, down to the bit.
void expectAsTheLibraryReads(const std::string& text) {
  double ours = kUntouched, theirs = kUntouched;
  const char* const first = text.data();
  const char* const last = first + text.size();
  const auto [ourEnd, ourError] = model::readDecimal(first, last, ours);
  const auto [theirEnd, theirError] = std::from_chars(first, last, theirs);
  EXPECT_EQ(ourError, theirError) << '"' << text << '"';
  EXPECT_EQ(ourEnd - first, theirEnd - first) << '"' << text << '"';
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(theirs))
      << '"' << text << "\": " << ours << " against " << theirs;
}

std::string shortest(double value) {
  char digits[64];
  return {digits, std::to_chars(digits, std::end(digits), value).ptr};
}

std::string printed(long double value, std::chars_format format, int precision) {
  char digits[512];
  return {digits, std::to_chars(digits, std::end(digits), value, format, precision).ptr};
}

TEST(Decimal, TextsOfEveryShapeReadAsTheLibraryReadsThem) {
  const char* const texts[] = {
      "",
      "-",
      ".",
      "-.",
      "5.",
      ".5",
      "-.5",
      "+1",
      "1e",
      "1e+",
      "1e-",
      "1E5",
      "1e+05",
      "1e-5",
      "2.5E-3",
      "1e99999",
      "1e400",
      "1e-400",
      "-1e-330",
      "4.9e-324",
      "1.7976931348623157e308",
      "007",
      "-0",
      "0.000",
      "-0.0e7",
      "0e99999",
      "nan",
      "-inf",
      "infinity",
      "0x10",
      "1..2",
      "1.5x",
      "1.5 2",
      " 1",
      "1e5e5",
      "1234567:",
      "12345678.1234567/1",
      "12345678901234567890",
      "1234567890123456789",
      "0.0000000000000000000000000000123",
      "123456789012345678901234567890e-30",
      "9007199254740993",
      "9007199254740993e-3",
      "18446744073709551615",
      "18446744073709551616",
      "9999999999999999999",
      "0.9999999999999999999",
      "9.999999999999999999e-28",
      "1e-28",
      "1e-27",
      "5e-27",
      "1e19",
      "1e22",
      "1e23",
      "9007199254740992e22",
  };
  for (const char* text : texts) expectAsTheLibraryReads(text);
}

/// Halfway between two doubles, and a step in the last digit either side: where rounding is
/// closest. From 2^50 to 2^62 the halfway points have no more than 19 significant digits.
std::vector<std::string> nearHalfway(std::mt19937_64& random) {
  std::vector<std::string> texts;
  for (int power = 50; power < 62; ++power) {
    std::uniform_int_distribution<std::uint64_t> wholes(std::uint64_t{1} << power,
                                                        (std::uint64_t{1} << (power + 1)) - 1);
    // A step between doubles there is 2^(power - 52); half of it is a fraction below 2^53.
    const char* const halfStep[] = {".125", ".25", ".5"};
    const char* const beside[][2] = {{".124", ".126"}, {".24", ".26"}, {".4", ".6"}};
    for (int i = 0; i < 200; ++i) {
      // Whole doubles, so that the text is exact.
      const auto low = static_cast<std::uint64_t>(static_cast<double>(wholes(random)));
      std::vector<std::string> near;
      if (power < 53) {
        const std::string whole = std::to_string(low);
        near = {whole + halfStep[power - 50], whole + beside[power - 50][0],
                whole + beside[power - 50][1]};
      } else {
        const std::uint64_t half = low + (std::uint64_t{1} << (power - 53));
        near = {std::to_string(half), std::to_string(half - 1), std::to_string(half + 1)};
      }
      for (const std::string& text : near) {
        texts.push_back(text);
        // The same digits with the point moved: a quotient instead of a whole number.
        texts.push_back(text + "e-20");
        if (power >= 53) texts.push_back("0." + text);
      }
    }
  }
  // Halfway points below 1 to 15 to 19 places: nearer to halfway than two roundings can tell, on
  // either side.
  std::uniform_real_distribution<double> exponents(-3, 0);
  for (int i = 0; i < 20000; ++i) {
    const double low = std::pow(10.0, exponents(random));
    const double high = std::nextafter(low, 1.0);
    const long double half = (static_cast<long double>(low) + high) / 2;
    for (const int places : {15, 16, 17, 18, 19}) {
      texts.push_back(printed(half, std::chars_format::fixed, places));
    }
  }
  // About the foot of a binade, where the step below is half the step above.
  for (int power = -12; power < 0; ++power) {
    double low = std::nextafter(std::nextafter(std::ldexp(1.0, power), 0.0), 0.0);
    for (int k = 0; k < 4; ++k, low = std::nextafter(low, 1.0)) {
      const long double half = (static_cast<long double>(low) + std::nextafter(low, 1.0)) / 2;
      for (const int places : {16, 17, 18, 19}) {
        for (const long double beside :
             {half, std::nextafter(half, 0.0L), std::nextafter(half, 1.0L)})
          texts.push_back(printed(beside, std::chars_format::fixed, places));
      }
    }
  }
  return texts;
}

TEST(Decimal, EveryDoubleAsWrittenAndTheHalfwayPointsReadAsTheLibraryReadsThem) {
  std::mt19937_64 random(20261229);
  std::uniform_int_distribution<std::uint64_t> anyBits;
  std::uniform_real_distribution<double> landscape(-1000, 1000);
  std::vector<std::string> texts = nearHalfway(random);
  for (int i = 0; i < 20000; ++i) {
    for (const double value : {std::bit_cast<double>(anyBits(random)), landscape(random),
                               std::ldexp(landscape(random), -70)}) {
      if (!std::isfinite(value)) continue;
      texts.push_back(shortest(value));
      texts.push_back(printed(value, std::chars_format::general, 17));
      texts.push_back(printed(value, std::chars_format::scientific, 18));
      texts.push_back(printed(value, std::chars_format::fixed, i % 25));
    }
  }
  for (const std::string& text : texts) expectAsTheLibraryReads(text);
}

}  // namespace
