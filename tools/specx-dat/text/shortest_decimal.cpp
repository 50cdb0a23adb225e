#include "specx-dat/text/shortest_decimal.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace specx {
namespace {

using Wide = unsigned __int128;

constexpr uint64_t POWERS_OF_TEN[] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

constexpr uint64_t POWERS_OF_FIVE[] = {1ULL,
                                       5ULL,
                                       25ULL,
                                       125ULL,
                                       625ULL,
                                       3125ULL,
                                       15625ULL,
                                       78125ULL,
                                       390625ULL,
                                       1953125ULL,
                                       9765625ULL,
                                       48828125ULL,
                                       244140625ULL,
                                       1220703125ULL,
                                       6103515625ULL,
                                       30517578125ULL,
                                       152587890625ULL,
                                       762939453125ULL,
                                       3814697265625ULL,
                                       19073486328125ULL,
                                       95367431640625ULL,
                                       476837158203125ULL};

// x / 2^shift, for a shift below 64 and a quotient that fits 64 bits.
uint64_t shifted_down(Wide x, int shift) {
  if (shift < 0 || shift >= 64) __builtin_unreachable();
  return static_cast<uint64_t>(x >> shift);
}

// The worked-out range: binary exponents for which 4 x mantissa x 5^k and its
// neighbours fit in 128 bits and are shifted down by less than 64, that is values from
// about 1e-4 to 2^53 (9.0e15; from there std::to_chars writes a whole number's every
// digit, not the shortest). The table's values lie there, beyond it std::to_chars.
constexpr int LOWEST_EXPONENT = -65;
constexpr int HIGHEST_EXPONENT = 0;
constexpr int SCALED_DIGITS = 17;  // v x 10^k is in [1e17, 2e18)

const char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight digits of `block` (below 10^8) at `p`: in four pairs worked out side by side
// rather than one after another.
void write_eight_digits(char* p, uint32_t block) {
  const uint32_t high = block / 10000, low = block % 10000;
  std::memcpy(p, DIGIT_PAIRS + 2 * (high / 100), 2);
  std::memcpy(p + 2, DIGIT_PAIRS + 2 * (high % 100), 2);
  std::memcpy(p + 4, DIGIT_PAIRS + 2 * (low / 100), 2);
  std::memcpy(p + 6, DIGIT_PAIRS + 2 * (low % 100), 2);
}

// The `count` digits of `value` at `first`.
void write_digits(char* first, int count, uint64_t value) {
  char* p = first + count;
  while (count >= 8) {
    p -= 8;
    write_eight_digits(p, static_cast<uint32_t>(value % 100000000));
    value /= 100000000;
    count -= 8;
  }
  uint32_t rest = static_cast<uint32_t>(value);
  for (; count >= 2; count -= 2) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (count == 1) *--p = static_cast<char>('0' + rest);
}

// Digits `digits` (`count` of them) times 10^exponent10, laid out as std::to_chars lays
// out its shortest text.
char* lay_out(char* p, uint64_t digits, int count, int exponent10) {
  const int point = count - 1 + exponent10;  // the first digit's power of ten
  const int scientific = count + (count > 1 ? 1 : 0) + 2 + (point >= 100 || point <= -100 ? 3 : 2);
  const int fixed = point >= 0 ? (count <= point + 1 ? point + 1 : count + 1) : count + 1 - point;
  if (fixed <= scientific) {
    if (point < 0) {
      *p++ = '0';
      *p++ = '.';
      std::memset(p, '0', static_cast<size_t>(-point - 1));
      p += -point - 1;
      write_digits(p, count, digits);
      return p + count;
    }
    if (count <= point + 1) {
      write_digits(p, count, digits);
      p += count;
      std::memset(p, '0', static_cast<size_t>(point + 1 - count));
      return p + (point + 1 - count);
    }
    // The digits, then the point moved in after the first point + 1 of them.
    write_digits(p + 1, count, digits);
    std::memmove(p, p + 1, static_cast<size_t>(point + 1));
    p[point + 1] = '.';
    return p + count + 1;
  }
  write_digits(p + 1, count, digits);
  p[0] = p[1];
  p[1] = '.';
  p += count > 1 ? count + 1 : 1;
  *p++ = 'e';
  *p++ = point < 0 ? '-' : '+';
  const int magnitude = point < 0 ? -point : point;
  if (magnitude >= 100) {
    *p++ = static_cast<char>('0' + magnitude / 100);
  }
  std::memcpy(p, DIGIT_PAIRS + 2 * (magnitude % 100), 2);
  return p + 2;
}

}  // namespace

char* write_shortest_decimal(char* first, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const int exponent = biased_exponent - 1075;
  if (biased_exponent == 0 || exponent < LOWEST_EXPONENT || exponent > HIGHEST_EXPONENT) {
    return std::to_chars(first, first + SHORTEST_DECIMAL_CHARS, value).ptr;
  }
  char* p = first;
  if (bits >> 63) *p++ = '-';
  const uint64_t fraction = bits & ((1ULL << 52) - 1);
  const uint64_t mantissa = fraction | (1ULL << 52);
  // value = mantissa x 2^exponent; every double within half a unit of it on either side
  // (the lower unit half as large at a power of two) reads back as it, the ends too
  // when the mantissa is even. Times 10^k = 5^k 2^k, in quarter units, these are whole
  // numbers of at most 104 bits to be shifted down by less than 64.
  const int power = (exponent + 52) * 78913 >> 18;  // floor(log10(2^(exponent + 52)))
  const int k = SCALED_DIGITS - power;
  const int shift = 2 - exponent - k;
  const uint64_t scale = POWERS_OF_FIVE[k];
  const Wide centre = Wide{4 * mantissa} * scale;
  const Wide upper = centre + 2 * scale;
  const Wide lower = centre - (fraction == 0 && biased_exponent > 1 ? 1 : 2) * scale;
  const bool ends_read_back = (mantissa & 1) == 0;
  const uint64_t below_one = (1ULL << shift) - 1;
  // The whole numbers in value x 10^k's interval: [low, high].
  uint64_t low = shifted_down(lower, shift);
  if (!ends_read_back || (static_cast<uint64_t>(lower) & below_one) != 0) ++low;
  uint64_t high = shifted_down(upper, shift);
  if (!ends_read_back && (static_cast<uint64_t>(upper) & below_one) == 0) --high;
  // The fewest digits: the largest power of ten with a multiple in the interval. The
  // value's own digits are cut as far, keeping what rounding needs of those cut: the
  // last digit cut and whether all below it are zero.
  uint64_t digits = shifted_down(centre, shift);
  const uint64_t rest = static_cast<uint64_t>(centre) & below_one;
  const uint64_t half = shift > 0 ? 1ULL << (shift - 1) : 0;
  int removed = 0;
  unsigned last_cut = 0;
  bool zeros_below = true;
  for (;;) {
    const uint64_t next_low = low / 10 + (low % 10 != 0 ? 1 : 0);
    const uint64_t next_high = high / 10;
    if (next_low > next_high) break;
    low = next_low;
    high = next_high;
    zeros_below = zeros_below && last_cut == 0;
    last_cut = static_cast<unsigned>(digits % 10);
    digits /= 10;
    ++removed;
  }
  // Of those, the nearest to the value (the even one of two as near).
  bool up = false;
  if (removed == 0) {
    up = shift > 0 && (rest > half || (rest == half && (digits & 1) != 0));
  } else {
    const bool beyond_half = last_cut > 5 || (last_cut == 5 && !(zeros_below && rest == 0));
    up = beyond_half || (last_cut == 5 && zeros_below && rest == 0 && (digits & 1) != 0);
  }
  digits += up ? 1 : 0;
  if (digits < low) digits = low;
  if (digits > high) digits = high;
  // value x 10^k is in [1e17, 2e18), so its digits number about 18 - removed.
  int count = 18 - removed;
  while (count < 20 && digits >= POWERS_OF_TEN[count]) ++count;
  while (count > 1 && digits < POWERS_OF_TEN[count - 1]) --count;
  return lay_out(p, digits, count, removed - k);
}

}  // namespace specx
