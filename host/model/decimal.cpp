#include "model/decimal.h"

#include <array>

namespace model::decimal {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kSignificandBits = 52;
constexpr int kExponentBias = 1023 + kSignificandBits;
constexpr std::uint64_t kLowestSignificand = std::uint64_t{1} << kSignificandBits;

constexpr auto kWholePowersOfTen = [] {
  std::array<std::uint64_t, kMostDigits + 1> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

/// A positive normal double as significand · 2^exponent.
struct Binary {
  std::uint64_t significand;
  int exponent;
};

Binary binaryOf(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return {(bits & (kLowestSignificand - 1)) | kLowestSignificand,
          static_cast<int>(bits >> kSignificandBits) - kExponentBias};
}

/// Where digits · 10^-places lies against the point halfway from `below` to the next double up:
/// above it (1), on it (0) or under it (-1). `below` is within a few steps of the quotient, so
/// that with fewer than 20 digits and at most 19 places each side fits 128 bits.
int againstHalfwayAbove(std::uint64_t digits, int places, double below) {
  // The halfway point is (2·significand + 1) · 2^(exponent - 1); both sides are multiplied by
  // 10^places and by 2^(1 - exponent), whichever way that goes.
  const auto [significand, exponent] = binaryOf(below);
  Wide quotient = Wide{digits}, halfway = Wide{2 * significand + 1} * kWholePowersOfTen[places];
  if (exponent <= 1) {
    quotient <<= 1 - exponent;
  } else {
    halfway <<= exponent - 1;
  }
  return (quotient > halfway) - (quotient < halfway);
}

bool isOdd(double value) { return (std::bit_cast<std::uint64_t>(value) & 1) != 0; }
double stepUp(double value) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) + 1);
}
double stepDown(double value) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) - 1);
}

/// Steps from `near` to the double nearest to digits · 10^-places.
double settled(std::uint64_t digits, int places, double near) {
  for (;;) {
    if (const int up = againstHalfwayAbove(digits, places, near);
        up > 0 || (up == 0 && isOdd(near))) {
      near = stepUp(near);
      continue;
    }
    const double below = stepDown(near);
    if (const int down = againstHalfwayAbove(digits, places, below);
        down < 0 || (down == 0 && isOdd(near))) {
      near = below;
      continue;
    }
    return near;
  }
}

/// The double nearest to digits · 10^-places, told by `gap`, how far the quotient lies from `near`
/// in steps between doubles there times 10^places, and by the side that it lies on. Half a step is
/// the farthest that the nearest lies; beyond it, and short of one and a half, the next double
/// towards the quotient is the nearest, unless that is at the foot of its binade, where the step
/// below is half as long.
template <class Whole>
double nearestBy(Whole gap, bool above, std::uint64_t digits, int places, double near) {
  const Whole twice = gap << 1, step = kWholePowersOfTen[places];
  if (twice < step || (twice == step && !isOdd(near))) return near;
  const double toward = above ? stepUp(near) : stepDown(near);
  if (twice < 3 * step && (above || binaryOf(toward).significand != kLowestSignificand)) {
    return toward;
  }
  return settled(digits, places, toward);
}

/// The most places for which a gap of two steps, twice over, and three steps fit 64 bits.
constexpr int kPlacesIn64Bits = 18;

}  // namespace

double nearestQuotient(std::uint64_t digits, int places, double near) {
  const auto [significand, exponent] = binaryOf(near);
  // At the foot of a binade the step below is half as long, and above 2^53 the scale goes the
  // other way: stepping is for those.
  if (exponent > 0 || significand == kLowestSignificand) return settled(digits, places, near);
  // quotient - near = (scaled - product) · 2^exponent / 10^places, and a step is 2^exponent.
  if (places <= kPlacesIn64Bits && exponent > -64) {
    // Two roundings leave near within two steps, so that the difference is whole in 64 bits,
    // however far the terms wrap around.
    const std::uint64_t scaled = digits << -exponent;
    const std::uint64_t product = significand * kWholePowersOfTen[places];
    const auto difference = static_cast<std::int64_t>(scaled - product);
    const bool above = difference > 0;
    return nearestBy(
        above ? std::uint64_t(difference) : std::uint64_t{0} - std::uint64_t(difference), above,
        digits, places, near);
  }
  const Wide scaled = Wide{digits} << -exponent;
  const Wide product = Wide{significand} * kWholePowersOfTen[places];
  const bool above = scaled > product;
  return nearestBy(above ? scaled - product : product - scaled, above, digits, places, near);
}

int significantDigits(const char* whole, const char* end, bool pointed) {
  int zeros = 0;
  for (const char* p = whole; p != end && (*p == '0' || *p == '.'); ++p) zeros += *p == '0';
  return static_cast<int>(end - whole) - pointed - zeros;
}

}  // namespace model::decimal
