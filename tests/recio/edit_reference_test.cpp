// Number editing against an independent reference: glibc prints a double's exact
// binary value in full when asked for enough places (%.160f covers every float), so
// rounding that digit string half up gives the exact expected field. Over a million values from the ranges the program writes,
// exact ties, values around powers of ten and around each field's overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "recio/recio.h"

namespace specx {
namespace {

struct Format {
  int width;
  int decimals;
};

constexpr Format FORMATS[] = {{6, 2}, {7, 2},  {8, 2},  {9, 3},  {5, 2},
                              {6, 3}, {10, 2}, {10, 3}, {12, 3}, {15, 2}};

// The exact decimal expansion of |value|: its digits, the place value of the first one, and where the first
// non-zero digit stands.
struct Expansion {
  std::string digits;   // digits[i] has place value 10^(top_place - i)
  int top_place = 0;
  int first = -1;       // index of the first non-zero digit; -1 for zero
  bool finite = true;
};

Expansion expand(float value) {
  Expansion x;
  if (!std::isfinite(value)) {
    x.finite = false;   // the reference writes asterisks
    return x;
  }
  // A float is m * 2^k with m < 2^24, so 24 - exponent places after the point hold
  // its whole expansion (160 would do for every float, but takes longer).
  int exponent = 0;
  std::frexp(value, &exponent);
  const int places = std::clamp(24 - exponent, 1, 160);
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", places, std::fabs(static_cast<double>(value)));
  const char* point = std::strchr(text, '.');
  x.top_place = static_cast<int>(point - text) - 1;
  x.digits.assign(text, static_cast<size_t>(point - text));
  x.digits.append(point + 1);
  const size_t first = x.digits.find_first_not_of('0');
  x.first = first == std::string::npos ? -1 : static_cast<int>(first);
  return x;
}

// The field as its rules write it, composed by place values, into `out`.
void reference_fixed(float value, const Expansion& x, int width, int d, char* out) {
  char text[128];
  int length = 0;
  if (!x.finite) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  const int e = x.first < 0 ? 0 : x.top_place - x.first + 1;   // value = 0.D * 10^e
  if (x.first >= 0 && e < -d) {
    text[length++] = '.';
    for (int i = 0; i < d; ++i) text[length++] = '0';
  } else {
    // Places from 10^60 down to 10^-d; the kept digits go to places e-1 .. e-n.
    constexpr int HIGH = 60;
    std::array<int, 80> place{};   // index: HIGH - p
    const int n = std::min(e + d, 7);
    if (x.first >= 0) {
      const int count = static_cast<int>(x.digits.size());
      for (int k = 0; k < n; ++k) {
        const int at = x.first + k;
        place[static_cast<size_t>(HIGH - (e - 1 - k))] = at < count ? x.digits[static_cast<size_t>(at)] - '0' : 0;
      }
      const int next = x.first + n;
      const int next_digit = next < count ? x.digits[static_cast<size_t>(next)] - '0' : 0;
      if (next_digit >= 5) {
        // One unit at place e - n, carried upwards.
        for (int p = e - n;; ++p) {
          int& cell = place[static_cast<size_t>(HIGH - p)];
          if (++cell < 10) break;
          cell = 0;
        }
      }
    }
    if (value < 0.0f) text[length++] = '-';
    bool leading = true;
    for (int p = HIGH; p >= 0; --p) {
      const int digit = place[static_cast<size_t>(HIGH - p)];
      if (digit != 0) leading = false;
      if (!leading) text[length++] = static_cast<char>('0' + digit);
    }
    text[length++] = '.';
    for (int p = -1; p >= -d; --p) text[length++] = static_cast<char>('0' + place[static_cast<size_t>(HIGH - p)]);
  }
  if (length > width) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  std::memset(out, ' ', static_cast<size_t>(width - length));
  std::memcpy(out + width - length, text, static_cast<size_t>(length));
}

std::string reference(float value, int width, int decimals) {
  std::string out(static_cast<size_t>(width), '?');
  reference_fixed(value, expand(value), width, decimals, out.data());
  return out;
}

// Checks one value in every format; returns the number of mismatches (reports a few).
int check(float value, int& reported) {
  const Expansion x = expand(value);
  int mismatches = 0;
  for (const Format& f : FORMATS) {
    char expected[32];
    char got[32];
    reference_fixed(value, x, f.width, f.decimals, expected);
    edit_fixed(value, f.width, f.decimals, got);
    if (std::memcmp(got, expected, static_cast<size_t>(f.width)) != 0) {
      ++mismatches;
      if (reported++ < 20) {
        ADD_FAILURE() << "F" << f.width << "." << f.decimals << " of " << value << " ("
                      << x.digits.substr(0, 40) << ", top place " << x.top_place << "): got '"
                      << std::string(got, static_cast<size_t>(f.width)) << "', expected '"
                      << std::string(expected, static_cast<size_t>(f.width)) << "'";
      }
    }
  }
  return mismatches;
}

float from_bits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(EditFixedReference, ReferenceAgreesWithWrittenExamples) {
  // The reference itself must give the written examples.
  EXPECT_EQ(reference(-0.004f, 6, 2), "  -.00");
  EXPECT_EQ(reference(0.0004f, 6, 2), "   .00");
  EXPECT_EQ(reference(0.006f, 6, 2), "   .01");
  EXPECT_EQ(reference(-110.527f, 9, 3), " -110.527");
  EXPECT_EQ(reference(0.0f, 9, 3), "     .000");
  EXPECT_EQ(reference(-0.0f, 6, 2), "   .00");
  EXPECT_EQ(reference(1234.567f, 6, 2), "******");
  EXPECT_EQ(reference(16777216.0f, 12, 2), " 16777220.00");
  EXPECT_EQ(reference(0.125f, 6, 2), "   .13");
}

TEST(EditFixedReference, MillionValuesAgree) {
  std::mt19937 random(20240611u);
  std::vector<float> values;
  values.reserve(1200000);

  // Random bit patterns with magnitudes from about 1e-8 to 1e10, both signs.
  std::uniform_int_distribution<uint32_t> mantissa(0, 0x7FFFFF);
  std::uniform_int_distribution<uint32_t> exponent(100, 160);
  std::uniform_int_distribution<uint32_t> sign(0, 1);
  for (int i = 0; i < 700000; ++i) {
    values.push_back(from_bits(sign(random) << 31 | exponent(random) << 23 | mantissa(random)));
  }
  // Exact ties: multiples of 1/8 (x.xx5 at two decimals) and of 1/16 (x.xxx5 at three),
  // and other short binary fractions.
  std::uniform_int_distribution<int32_t> numerator(-(1 << 23), 1 << 23);
  std::uniform_int_distribution<int> small_power(1, 12);
  for (int i = 0; i < 300000; ++i) {
    values.push_back(std::ldexp(static_cast<float>(numerator(random)), -small_power(random)));
  }
  // Around powers of ten and around every field's overflow and rounding points.
  for (int p = -9; p <= 12; ++p) {
    const float power = static_cast<float>(std::pow(10.0, p));
    const float points[] = {power, 0.5f * power, 0.05f * power, 0.95f * power,
                            0.995f * power, 0.9995f * power, 0.99995f * power};
    for (float point : points) {
      float up = point;
      float down = point;
      for (int step = 0; step < 200; ++step) {
        values.push_back(up);
        values.push_back(-up);
        values.push_back(down);
        values.push_back(-down);
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, 0.0f);
      }
    }
  }
  // Zeros, subnormals, the largest values, infinities and NaN.
  const float specials[] = {0.0f, -0.0f, 1.4e-45f, -1.4e-45f, 1.1754942e-38f, 3.4028235e38f,
                            -3.4028235e38f, INFINITY, -INFINITY, NAN};
  for (float special : specials) values.push_back(special);
  ASSERT_GE(values.size(), 1000000u);

  int reported = 0;
  long mismatches = 0;
  for (float value : values) mismatches += check(value, reported);
  EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values in " << std::size(FORMATS)
                           << " formats";
}

TEST(EditIntegerReference, EveryValueInEveryWidth) {
  int reported = 0;
  for (int value = -32768; value <= 32767; ++value) {
    for (int width = 1; width <= 7; ++width) {
      char text[16];
      const int length = std::snprintf(text, sizeof text, "%d", value);
      std::string expected = length > width
                                 ? std::string(static_cast<size_t>(width), '*')
                                 : std::string(static_cast<size_t>(width - length), ' ') + text;
      std::string got(static_cast<size_t>(width), '?');
      edit_integer(static_cast<int16_t>(value), width, got.data());
      if (got != expected && reported++ < 20) {
        ADD_FAILURE() << value << " in I" << width << ": got '" << got << "'";
      }
    }
  }
  EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace specx
