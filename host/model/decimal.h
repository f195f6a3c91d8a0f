#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace model {

namespace decimal {

/// A 64-bit integer holds any 19 digits.
inline constexpr int kMostDigits = 19;
/// Integers up to 2^53 are doubles exactly.
inline constexpr std::uint64_t kExactInDouble = std::uint64_t{1} << 53;
/// The powers of ten that a double holds exactly.
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kExactPowersOfTen = static_cast<int>(std::size(kPowersOfTen)) - 1;

/// The double nearest to digits · 10^-places, ties to even, for more than 2^53 digits and places
/// from 1 to 19; `near` is their quotient as doubles, which is within two steps of it.
double nearestQuotient(std::uint64_t digits, int places, double near);

/// How many digits are significant from `whole` to `end`, which hold more than 19 digits and a
/// point when `pointed`: leading zeros are not.
int significantDigits(const char* whole, const char* end, bool pointed);

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kPowersOfTenToEight[] = {1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};

/// The number that eight digit values spell, the first of them in the lowest byte: pairs of
/// digits first, then pairs of pairs, then the two halves.
constexpr std::uint64_t valueOfEight(std::uint64_t v) {
  v = ((v * 10) + (v >> 8)) & 0x00FF00FF00FF00FF;
  v = ((v * 100) + (v >> 16)) & 0x0000FFFF0000FFFF;
  return ((v * 10000) + (v >> 32)) & 0xFFFFFFFF;
}

/// Digits after a point, read eight letters at a time where the text is long enough, on to
/// `value`; returns where they end. Past 19 digits the value wraps around; the caller counts.
[[gnu::always_inline]] inline const char* readFraction(const char* p, const char* last,
                                                       std::uint64_t& value) {
  if constexpr (std::endian::native == std::endian::little) {
    while (last - p >= 8) {
      std::uint64_t letters;
      std::memcpy(&letters, p, sizeof letters);
      // A letter is a digit when its value less '0' is below 10, which sets no top bit here.
      const std::uint64_t values = letters ^ (0x30 * kEveryByte);
      const std::uint64_t others =
          (((values & (0x7F * kEveryByte)) + 0x76 * kEveryByte) | values) & (0x80 * kEveryByte);
      if (others == 0) {
        value = value * kPowersOfTenToEight[8] + valueOfEight(values);
        p += 8;
        continue;
      }
      const int count = std::countr_zero(others) / 8;
      // Shifted up, the digits before the first other letter are the last of eight.
      if (count > 0) {
        value = value * kPowersOfTenToEight[count] + valueOfEight(values << (64 - 8 * count));
      }
      return p + count;
    }
  }
  for (; p != last && isDigit(*p); ++p) value = value * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

}  // namespace decimal

/// Reads a number as `std::from_chars` reads it in the general format: the same value, the same
/// end and the same error for every text. Plain decimals of up to 19 significant digits without an
/// exponent, as a writer prints them, are rounded by exact arithmetic on the way, which takes a
/// fraction of the time; anything else is left to `std::from_chars`. Inline, for the loops that
/// read a file's numbers.
[[gnu::always_inline]] inline std::from_chars_result readDecimal(const char* first,
                                                                 const char* last, double& value) {
  using namespace decimal;
  const bool negative = first != last && *first == '-';
  const char* const whole = first + negative;
  const char* p = whole;
  // Mostly a few digits before the point.
  std::uint64_t digits = 0;
  for (; p != last && isDigit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  const char* const wholeEnd = p;
  int places = 0;
  const bool pointed = p != last && *p == '.';
  if (pointed) {
    const char* const point = p + 1;
    p = readFraction(point, last, digits);
    places = static_cast<int>(p - point);
  }
  const bool plain =
      wholeEnd != whole && (!pointed || places > 0) && (p == last || (*p != 'e' && *p != 'E')) &&
      (p - whole <= kMostDigits + pointed || significantDigits(whole, p, pointed) <= kMostDigits);
  if (!plain || places > kExactPowersOfTen) return std::from_chars(first, last, value);

  // One rounding each, of a whole number or of a quotient of exact numbers; more digits than a
  // double holds make two.
  double magnitude = static_cast<double>(digits);
  if (places > 0) {
    magnitude /= kPowersOfTen[places];
    if (digits > kExactInDouble) {
      if (places > kMostDigits) return std::from_chars(first, last, value);
      magnitude = nearestQuotient(digits, places, magnitude);
    }
  }
  value = negative ? -magnitude : magnitude;
  return {p, std::errc()};
}

}  // namespace model
