// The full-precision numbers of table and plot: the worked-out shortest text must be the
// text std::to_chars gives, byte for byte, so that the files stay what they were.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "specx-dat/text/shortest_decimal.h"

namespace specx {
namespace {

std::string shortest(double value) {
  char text[SHORTEST_DECIMAL_CHARS];
  return std::string(text, write_shortest_decimal(text, value));
}

std::string standard(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

double from_bits(uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(ShortestDecimal, WritesTheTextsOfTheTables) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {298.15, "298.15"},
      {200, "200"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {2.0 / 3.0, "0.6666666666666666"},
      {29.37831452311224, "29.37831452311224"},
      {-393.5219999999999, "-393.5219999999999"},
      {0.001, "0.001"},             // fixed and scientific as long: fixed
      {0.0001, "1e-04"},            // scientific shorter
      {0.00012, "0.00012"},
      {123456789012345.6, "123456789012345.6"},
      {1e15, "1e+15"},
      {1234567890123456.0, "1234567890123456"},
      {9007199254740991.0, "9007199254740991"},   // 2^53 - 1, the last worked out
      {9007199254740992.0, "9007199254740992"},   // 2^53: std::to_chars's every digit
      {1e22, "1e+22"},
      {0.0009765625, "0.0009765625"},             // 2^-10, a power of two's narrow side
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
      {std::nextafter(1.0, 2.0), "1.0000000000000002"},
      {std::nextafter(1.0, 0.0), "0.9999999999999999"},
  };
  for (const auto& one : cases) {
    EXPECT_EQ(shortest(one.value), one.text) << standard(one.value);
  }
}

// Every regime against std::to_chars: any bits, the worked-out range's exponents with
// any digits, short decimals, and the powers of two and ten with their neighbours,
// where the interval of what reads back is lopsided or a digit count changes.
TEST(ShortestDecimal, AgreesWithTheStandardTextEverywhere) {
  std::mt19937_64 random(20270102);
  auto compare = [&](double value) {
    if (std::isnan(value)) return;
    ASSERT_EQ(shortest(value), standard(value)) << std::hexfloat << value;
  };
  for (int k = 0; k < 500000; ++k) {
    const uint64_t bits = random();
    compare(from_bits(bits));
    // Binary exponents from 2^-70 to 2^60, both signs.
    const uint64_t exponent = 1023 - 70 + (bits >> 53) % 131;
    compare(from_bits((bits & ((1ULL << 52) - 1)) | (exponent << 52) | (bits & (1ULL << 63))));
    // Decimals of up to 17 digits scaled into the tables' magnitudes.
    const double digits = static_cast<double>(bits % 100000000000000000ULL);
    compare(digits / std::pow(10.0, static_cast<double>(bits >> 59) + 3));
    compare(static_cast<double>(bits % 1000000) / 100.0);
  }
  for (int e = -80; e <= 70; ++e) {
    const double power = std::ldexp(1.0, e);
    for (double value : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300)}) {
      compare(value);
      compare(-value);
    }
  }
  for (int e = -25; e <= 25; ++e) {
    const double power = std::pow(10.0, e);
    for (double value : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300)}) {
      compare(value);
      compare(3 * value);
    }
  }
}

}  // namespace
}  // namespace specx
