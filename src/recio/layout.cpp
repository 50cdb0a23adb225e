// The layout engine and number editing. Every formatted line of the program, on the
// console, in the export file and on the screens, is built here.
#include <bit>
#include <cmath>
#include <cstring>

#include "recio/recio.h"

namespace specx {

namespace {

// ---- Exact decimal value of a float ---------------------------------------------
// A finite float is m * 2^k with m < 2^24 and -149 <= k <= 104. For k < 0 it equals
// (m * 5^-k) / 10^-k, so the digits of the integer m * 5^-k (at most 370 bits) are its
// exact decimal digits. A small fixed-size big integer does the arithmetic.

constexpr int BIG_LIMBS = 13;          // 416 bits
constexpr int MAX_EXACT_DIGITS = 128;  // a float's exact expansion has at most 112
constexpr int MAX_SIGNIFICANT = 7;     // what a 32-bit float carries

struct BigInteger {
  uint32_t limb[BIG_LIMBS];   // least significant first
  int size;
};

void multiply_small(BigInteger& big, uint32_t factor) {
  uint64_t carry = 0;
  for (int i = 0; i < big.size; ++i) {
    const uint64_t product = static_cast<uint64_t>(big.limb[i]) * factor + carry;
    big.limb[i] = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0 && big.size < BIG_LIMBS) big.limb[big.size++] = static_cast<uint32_t>(carry);
}

// Divides in place and returns the remainder.
uint32_t divide_small(BigInteger& big, uint32_t divisor) {
  uint64_t remainder = 0;
  for (int i = big.size - 1; i >= 0; --i) {
    const uint64_t part = (remainder << 32) | big.limb[i];
    big.limb[i] = static_cast<uint32_t>(part / divisor);
    remainder = part % divisor;
  }
  while (big.size > 0 && big.limb[big.size - 1] == 0) --big.size;
  return static_cast<uint32_t>(remainder);
}

// The magnitude as 0.D * 10^exponent: D its digits without leading zeros (trailing
// zeros dropped). Zero has no digits.
struct ExactDecimal {
  char digits[MAX_EXACT_DIGITS];
  int count;
  int exponent;
};

void exact_decimal(float magnitude, ExactDecimal& out) {
  out.count = 0;
  out.exponent = 0;
  const uint32_t bits = std::bit_cast<uint32_t>(magnitude) & 0x7FFFFFFFu;
  const uint32_t exponent_bits = bits >> 23;
  uint32_t m = bits & 0x7FFFFFu;
  int k = -149;
  if (exponent_bits != 0) {
    m |= 0x800000u;
    k = static_cast<int>(exponent_bits) - 150;
  }
  if (m == 0) return;
  while ((m & 1u) == 0 && k < 0) {
    m >>= 1;
    ++k;
  }

  BigInteger big{};
  big.limb[0] = m;
  big.size = 1;
  int decimal_shift = 0;   // the value is big / 10^decimal_shift
  if (k >= 0) {
    for (int left = k; left > 0; left -= 16) multiply_small(big, 1u << (left < 16 ? left : 16));
  } else {
    decimal_shift = -k;
    constexpr uint32_t FIVE_TO_13 = 1220703125u;
    int left = -k;
    for (; left >= 13; left -= 13) multiply_small(big, FIVE_TO_13);
    uint32_t rest = 1;
    for (; left > 0; --left) rest *= 5;
    multiply_small(big, rest);
  }

  // Nine digits at a time, least significant group first.
  uint32_t groups[MAX_EXACT_DIGITS / 9 + 1];
  int group_count = 0;
  while (big.size > 0) groups[group_count++] = divide_small(big, 1000000000u);
  char* d = out.digits;
  for (int g = group_count - 1; g >= 0; --g) {
    char chunk[9];
    uint32_t value = groups[g];
    for (int i = 8; i >= 0; --i) {
      chunk[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    int from = 0;
    if (g == group_count - 1) {
      while (from < 8 && chunk[from] == '0') ++from;
    }
    for (int i = from; i < 9; ++i) *d++ = chunk[i];
  }
  out.count = static_cast<int>(d - out.digits);
  out.exponent = out.count - decimal_shift;
  while (out.count > 0 && out.digits[out.count - 1] == '0') --out.count;
}

void fill(char* out, int width, char c) {
  for (int i = 0; i < width; ++i) out[i] = c;
}

// ---- Building records ---------------------------------------------------------------

constexpr int MAX_REPEAT_DEPTH = 8;

struct RecordBuilder {
  Records& records;
  int position;   // current position, from 1
  int end;        // highest position written
  bool full;      // every record is taken: further output is dropped
};

void start_record(RecordBuilder& b) {
  b.position = 1;
  b.end = 0;
}

void finish_record(RecordBuilder& b) {
  if (b.full) return;
  b.records.length[b.records.count - 1] = static_cast<int16_t>(b.end);
}

void next_record(RecordBuilder& b) {
  finish_record(b);
  if (b.records.count == MAX_RECORDS) {
    b.full = true;
  } else {
    ++b.records.count;
  }
  start_record(b);
}

// Writes at the current position; positions moved over become blanks now that output
// lands beyond them. Positions past the record's capacity are dropped.
void put(RecordBuilder& b, const char* bytes, int length) {
  char* record = b.records.text[b.records.count - 1];
  for (int i = 0; i < length; ++i, ++b.position) {
    if (b.full || b.position > MAX_RECORD_LENGTH) continue;
    while (b.end < b.position - 1) record[b.end++] = ' ';
    record[b.position - 1] = bytes[i];
    if (b.position > b.end) b.end = b.position;
  }
}

void put_blanks(RecordBuilder& b, int count) {
  for (int i = 0; i < count; ++i) put(b, " ", 1);
}

void put_asterisks(RecordBuilder& b, int count) {
  for (int i = 0; i < count; ++i) put(b, "*", 1);
}

void put_chars(RecordBuilder& b, const Field& field, const Value& value) {
  if (value.kind != ValueKind::Chars) {
    put_asterisks(b, field.width);
    return;
  }
  const int length = value.chars != nullptr && value.length > 0 ? value.length : 0;
  const int width = field.width > 0 ? field.width : length;   // plain A: the value's length
  if (width > length) {
    put_blanks(b, width - length);
    put(b, value.chars, length);
  } else {
    put(b, value.chars, width);
  }
}

void put_number(RecordBuilder& b, const Field& field, const Value& value) {
  char edited[MAX_RECORD_LENGTH];
  const int width = field.width < MAX_RECORD_LENGTH ? field.width : MAX_RECORD_LENGTH;
  if (width <= 0) return;
  if (field.kind == FieldKind::Integer && value.kind == ValueKind::Integer) {
    edit_integer(value.integer, width, edited);
  } else if (field.kind == FieldKind::Fixed && value.kind == ValueKind::Real) {
    edit_fixed(value.real, width, field.decimals, edited);
  } else {
    fill(edited, width, '*');   // a value of the wrong kind shows as an overflow
  }
  put(b, edited, width);
}

// The field after the RepeatEnd that closes the group opened at `start`.
int after_group(const Layout& layout, int start) {
  int depth = 0;
  for (int i = start; i < layout.count; ++i) {
    if (layout.fields[i].kind == FieldKind::RepeatStart) ++depth;
    if (layout.fields[i].kind == FieldKind::RepeatEnd && --depth == 0) return i + 1;
  }
  return layout.count;
}

}  // namespace

void edit_integer(int16_t value, int width, char* out) {
  if (width <= 0) return;
  char text[8];
  int length = 0;
  int magnitude = value < 0 ? -static_cast<int>(value) : value;
  char digits[6];
  int digit_count = 0;
  do {
    digits[digit_count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text[length++] = '-';
  while (digit_count > 0) text[length++] = digits[--digit_count];
  if (length > width) {
    fill(out, width, '*');
    return;
  }
  fill(out, width - length, ' ');
  std::memcpy(out + width - length, text, static_cast<size_t>(length));
}

void edit_fixed(float value, int width, int decimals, char* out) {
  if (width <= 0) return;
  if (!std::isfinite(value)) {
    fill(out, width, '*');
    return;
  }
  const int d = decimals > 0 ? decimals : 0;
  ExactDecimal exact;
  exact_decimal(value, exact);
  int e = exact.count == 0 ? 0 : exact.exponent;

  // Below a tenth of the last decimal place: zero, without a sign.
  if (e < -d) {
    const int length = 1 + d;
    if (length > width) {
      fill(out, width, '*');
      return;
    }
    fill(out, width - length, ' ');
    out[width - length] = '.';
    fill(out + width - d, d, '0');
    return;
  }

  // Round half up to n significant digits; the exact value decides, so the digit after
  // the last kept one is all that matters.
  const int n = e + d < MAX_SIGNIFICANT ? e + d : MAX_SIGNIFICANT;
  char kept[MAX_SIGNIFICANT + 1];
  int kept_count = n;
  for (int i = 0; i < n; ++i) kept[i] = i < exact.count ? exact.digits[i] : '0';
  const char next_digit = n < exact.count ? exact.digits[n] : '0';
  if (next_digit >= '5') {
    int i = n - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      // A carry into a new leading digit.
      kept[0] = '1';
      for (int j = 1; j < n; ++j) kept[j] = '0';
      if (kept_count == 0) kept_count = 1;
      ++e;
    }
  }
  auto digit = [&](int i) { return i < kept_count ? kept[i] : '0'; };

  const bool negative = value < 0.0f;   // -0.0 is not negative
  const int integer_digits = e > 0 ? e : 0;
  const int length = (negative ? 1 : 0) + integer_digits + 1 + d;
  if (length > width) {
    fill(out, width, '*');
    return;
  }
  fill(out, width - length, ' ');
  char* p = out + width - length;
  if (negative) *p++ = '-';
  for (int i = 0; i < integer_digits; ++i) *p++ = digit(i);
  *p++ = '.';
  int after_point = 0;
  for (; e < 0 && after_point < -e; ++after_point) *p++ = '0';
  for (int i = integer_digits; after_point < d; ++i, ++after_point) *p++ = digit(i);
}

void format_records(const Layout& layout, const Value* values, int value_count,
                    Records& records) {
  records.count = 1;
  RecordBuilder b{records, 1, 0, false};
  int next_value = 0;

  struct Group {
    int first_field;   // the field after the group's RepeatStart
    int left;          // repetitions still to run, this one included
  };
  Group groups[MAX_REPEAT_DEPTH];
  int depth = 0;

  int i = 0;
  while (i < layout.count) {
    const Field& field = layout.fields[i];
    switch (field.kind) {
      case FieldKind::Text:
        if (field.text != nullptr) put(b, field.text, static_cast<int>(std::strlen(field.text)));
        break;
      case FieldKind::Chars:
      case FieldKind::Integer:
      case FieldKind::Fixed:
        // The values have run out: the statement ends at its next value field, a
        // repeat group's included.
        if (next_value >= value_count || values == nullptr) {
          i = layout.count;
          continue;
        }
        if (field.kind == FieldKind::Chars) {
          put_chars(b, field, values[next_value]);
        } else {
          put_number(b, field, values[next_value]);
        }
        ++next_value;
        break;
      case FieldKind::Skip:
        b.position += field.width;
        if (b.position < 1) b.position = 1;
        break;
      case FieldKind::Tab:
        b.position = field.width > 0 ? field.width : 1;
        break;
      case FieldKind::RecordEnd:
        next_record(b);
        break;
      case FieldKind::RepeatStart:
        if (field.width <= 0 || depth == MAX_REPEAT_DEPTH) {
          i = after_group(layout, i);   // a group repeated no times
          continue;
        }
        groups[depth++] = Group{i + 1, field.width};
        break;
      case FieldKind::RepeatEnd:
        if (depth > 0) {
          if (--groups[depth - 1].left > 0) {
            i = groups[depth - 1].first_field;
            continue;
          }
          --depth;
        }
        break;
    }
    ++i;
  }
  finish_record(b);
}

}  // namespace specx
