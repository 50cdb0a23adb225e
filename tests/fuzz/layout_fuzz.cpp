// Fuzz target: the layout engine and the number editing over arbitrary layouts and
// values. The input's bytes build a layout (texts, Aw, Iw, Fw.d, nX, Tn up to 200, /,
// nested repeats) and its values (strings, integers, and floats from raw bits, NaNs and
// infinities included). The records are compared with a plain rendering of the same
// layout: field by field, right-aligned, asterisks when a number does not fit (a NaN or
// an infinity never fits), the end-of-values rule, and output beyond the last record or
// past a record's last position dropped. Every edited number is also checked on its own.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "recio/recio.h"

using namespace specx;
using specx::fuzz::shown;

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t next = 0;
  uint8_t byte() { return next < size ? data[next++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t bits() { return static_cast<uint32_t>(word()) | static_cast<uint32_t>(word()) << 16; }
};

// ---- Plain number editing ------------------------------------------------------------

std::string fitted(const std::string& text, int width) {
  if (width <= 0) return "";
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

std::string plain_integer(int16_t value, int width) { return fitted(std::to_string(value), width); }

// The magnitude as 0.D x 10^e, D without leading or trailing zeros (empty for zero).
struct Decimal {
  std::string digits;
  int exponent;
};

Decimal exact_decimal(float value) {
  // printf of a double gives its exact expansion when asked for enough digits, and a
  // float's expansion has at most 112 significant digits.
  char text[200];
  std::snprintf(text, sizeof text, "%.130e", std::fabs(static_cast<double>(value)));
  Decimal decimal;
  decimal.digits.push_back(text[0]);
  const char* p = text + 2;
  while (*p != 'e') decimal.digits.push_back(*p++);
  decimal.exponent = std::atoi(p + 1) + 1;
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  if (decimal.digits.empty()) decimal.exponent = 0;
  return decimal;
}

// D rounded half up to n digits (n >= 0); a carry into a new digit raises e.
Decimal rounded(Decimal decimal, int n) {
  if (static_cast<int>(decimal.digits.size()) <= n) return decimal;
  const bool up = decimal.digits[static_cast<size_t>(n)] >= '5';
  decimal.digits.resize(static_cast<size_t>(n));
  if (up) {
    int i = n - 1;
    while (i >= 0 && decimal.digits[static_cast<size_t>(i)] == '9') {
      decimal.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++decimal.digits[static_cast<size_t>(i)];
    } else {
      decimal.digits.insert(decimal.digits.begin(), '1');
      decimal.digits.resize(static_cast<size_t>(n > 0 ? n : 1));
      ++decimal.exponent;
    }
  }
  return decimal;
}

std::string plain_fixed(float value, int width, int decimals) {
  if (std::isnan(value) || std::isinf(value)) return fitted(std::string(99, '*'), width);
  const int d = decimals > 0 ? decimals : 0;
  Decimal decimal = exact_decimal(value);
  if (decimal.digits.empty()) {
    decimal.digits = "0";
    decimal.exponent = 0;
  }
  if (decimal.exponent < -d) return fitted("." + std::string(static_cast<size_t>(d), '0'), width);
  const int n = decimal.exponent + d < 7 ? decimal.exponent + d : 7;
  decimal = rounded(decimal, n);
  const int e = decimal.exponent;
  auto digit = [&](int i) {
    return i < static_cast<int>(decimal.digits.size()) ? decimal.digits[static_cast<size_t>(i)]
                                                       : '0';
  };
  std::string text = value < 0.0f ? "-" : "";
  for (int i = 0; i < e; ++i) text.push_back(digit(i));
  text.push_back('.');
  int after_point = 0;
  for (; e < 0 && after_point < -e; ++after_point) text.push_back('0');
  for (int i = e > 0 ? e : 0; after_point < d; ++i, ++after_point) text.push_back(digit(i));
  return fitted(text, width);
}

constexpr int GUARD = 16;

// The editing on its own: exactly `width` characters, nothing written beyond them.
void check_fixed(float real, int width, int decimals) {
  char out[300 + GUARD];
  std::memset(out, '\x01', sizeof out);
  edit_fixed(real, width, decimals, out);
  const std::string expected = plain_fixed(real, width, decimals);
  const auto fixed_detail = [&] {
    char value[64];
    std::snprintf(value, sizeof value, "%.9g (bits %08X)", static_cast<double>(real),
                  [&] { uint32_t b; std::memcpy(&b, &real, 4); return b; }());
    return "edit_fixed(" + std::string(value) + ", " + std::to_string(width) + ", " +
           std::to_string(decimals) + ") = \"" + shown(out, static_cast<size_t>(width)) +
           "\" instead of \"" + shown(expected) + "\"";
  };
  FUZZ_CHECK(std::memcmp(out, expected.data(), expected.size()) == 0, fixed_detail());
  for (int i = width; i < width + GUARD; ++i) {
    FUZZ_CHECK(out[i] == '\x01', fixed_detail() + ": written beyond its width");
  }
  // Read back, the text lies within half a unit of its last decimal of the value rounded
  // to the 7 digits a float carries.
  if (width > 0 && out[0] != '*' && std::isfinite(real)) {
    const std::string text(out, static_cast<size_t>(width));
    const long double shown_value = std::strtold(text.c_str(), nullptr);
    Decimal seven = rounded(exact_decimal(real), 7);
    long double carried = 0.0L;
    if (!seven.digits.empty()) {
      carried = std::strtold(("0." + seven.digits + "e" + std::to_string(seven.exponent)).c_str(),
                             nullptr);
    }
    if (real < 0.0f) carried = -carried;
    const int d = decimals > 0 ? decimals : 0;
    const long double half_unit = 0.5L * std::pow(10.0L, -d);
    FUZZ_CHECK(std::fabs(shown_value - carried) <= half_unit * (1.0L + 1e-12L) +
                                                      std::fabs(carried) * 1e-15L,
               fixed_detail() + ": more than half a unit from the value");
  }
}

void check_integer(int16_t integer, int width) {
  char out[300 + GUARD];
  std::memset(out, '\x01', sizeof out);
  edit_integer(integer, width, out);
  const std::string expected_integer = plain_integer(integer, width);
  FUZZ_CHECK(std::memcmp(out, expected_integer.data(), expected_integer.size()) == 0,
             "edit_integer(" + std::to_string(integer) + ", " + std::to_string(width) + ") = \"" +
                 shown(out, static_cast<size_t>(width)) + "\"");
  for (int i = width; i < width + GUARD; ++i) {
    FUZZ_CHECK(out[i] == '\x01', "edit_integer(" + std::to_string(integer) + ", " +
                                     std::to_string(width) + ") wrote beyond its width");
  }
}

// ---- Plain layout rendering ----------------------------------------------------------

struct PlainRecords {
  std::vector<std::string> records{std::string()};
  int position = 1;
  bool full = false;   // every record is taken: the rest is dropped
};

void put(PlainRecords& out, const std::string& text) {
  for (char c : text) {
    if (!out.full && out.position <= MAX_RECORD_LENGTH) {
      std::string& record = out.records.back();
      const size_t at = static_cast<size_t>(out.position - 1);
      if (record.size() < at) record.resize(at, ' ');
      if (record.size() == at) {
        record.push_back(c);
      } else {
        record[at] = c;
      }
    }
    ++out.position;
  }
}

void end_record(PlainRecords& out) {
  if (static_cast<int>(out.records.size()) == MAX_RECORDS) {
    out.full = true;
  } else {
    out.records.emplace_back();
  }
  out.position = 1;
}

int matching_end(const Field* fields, int count, int start) {
  int depth = 0;
  for (int i = start; i < count; ++i) {
    if (fields[i].kind == FieldKind::RepeatStart) ++depth;
    if (fields[i].kind == FieldKind::RepeatEnd && --depth == 0) return i;
  }
  return count;
}

struct Walk {
  const Field* fields = nullptr;
  int count = 0;
  const Value* values = nullptr;
  int value_count = -1;   // -1: as many as the layout takes (to count its value fields)
  int next_value = 0;
  std::vector<FieldKind> value_fields;   // when counting
  PlainRecords out;
};

std::string rendered_value(const Field& field, const Value& value) {
  if (field.kind == FieldKind::Chars) {
    if (value.kind != ValueKind::Chars) return std::string(static_cast<size_t>(field.width), '*');
    const std::string chars(value.chars, static_cast<size_t>(value.length));
    if (field.width > value.length) {
      return std::string(static_cast<size_t>(field.width - value.length), ' ') + chars;
    }
    return chars.substr(0, static_cast<size_t>(field.width));
  }
  if (field.kind == FieldKind::Integer && value.kind == ValueKind::Integer) {
    return plain_integer(value.integer, field.width);
  }
  if (field.kind == FieldKind::Fixed && value.kind == ValueKind::Real) {
    return plain_fixed(value.real, field.width, field.decimals);
  }
  return std::string(static_cast<size_t>(field.width), '*');   // a value of the wrong kind
}

// False when the statement ended because the values ran out.
bool walk(Walk& w, int from, int to) {
  for (int i = from; i < to; ++i) {
    const Field& field = w.fields[i];
    switch (field.kind) {
      case FieldKind::Text:
        put(w.out, field.text);
        break;
      case FieldKind::Chars:
      case FieldKind::Integer:
      case FieldKind::Fixed:
        if (w.value_count < 0) {
          w.value_fields.push_back(field.kind);
          if (w.value_fields.size() >= 4096) return false;
          break;
        }
        if (w.next_value >= w.value_count) return false;
        put(w.out, rendered_value(field, w.values[w.next_value++]));
        break;
      case FieldKind::Skip:
        w.out.position += field.width;
        break;
      case FieldKind::Tab:
        w.out.position = field.width;
        break;
      case FieldKind::RecordEnd:
        end_record(w.out);
        break;
      case FieldKind::RepeatStart: {
        const int end = matching_end(w.fields, w.count, i);
        for (int repetition = 0; repetition < field.width; ++repetition) {
          if (!walk(w, i + 1, end)) return false;
        }
        i = end;
        break;
      }
      case FieldKind::RepeatEnd:
        break;
    }
  }
  return true;
}

// ---- Building layouts and values --------------------------------------------------------

const char* const TEXTS[] = {
    "",
    "X",
    " ",
    "'",
    "SPECIES",
    " \xB3     SUBSET CONTAINS ",
    " SPECIES",
    "\xB3",
    "<_",
    "\x01\xFF\x80",
    "  MOL. WT.  HF (298)   KCODE  ",
    "123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890",
};
constexpr int TEXT_COUNT = sizeof TEXTS / sizeof TEXTS[0];

constexpr int MAX_FIELDS = 32;
constexpr int MAX_DEPTH = 3;

int build_layout(Input& in, Field* fields) {
  const int wanted = 1 + in.byte() % 24;
  int count = 0;
  int depth = 0;
  for (int i = 0; i < wanted; ++i) {
    const uint8_t kind = in.byte() % 10;
    switch (kind) {
      case 0: fields[count++] = text(TEXTS[in.byte() % TEXT_COUNT]); break;
      case 1: fields[count++] = chars_field(static_cast<int16_t>(1 + in.byte() % 60)); break;
      case 2: fields[count++] = integer_field(static_cast<int16_t>(1 + in.byte() % 16)); break;
      case 3:
      case 9: {
        const int16_t width = static_cast<int16_t>(1 + in.byte() % 80);
        fields[count++] = fixed_field(width, static_cast<int16_t>(in.byte() % 8));
        break;
      }
      case 4: fields[count++] = skip(static_cast<int16_t>(in.byte() % 48)); break;
      case 5: fields[count++] = tab(static_cast<int16_t>(1 + in.byte() % 200)); break;
      case 6: fields[count++] = record_end(); break;
      case 7:
        if (depth < MAX_DEPTH) {
          fields[count++] = repeat(static_cast<int16_t>(1 + in.byte() % 10));
          ++depth;
        } else {
          fields[count++] = record_end();
        }
        break;
      case 8:
        if (depth > 0) {
          fields[count++] = end_repeat();
          --depth;
        } else {
          fields[count++] = tab(static_cast<int16_t>(1 + in.byte() % 200));
        }
        break;
    }
  }
  while (depth-- > 0) fields[count++] = end_repeat();
  return count;
}

// Strings for Aw values: names as the program shows them, then every byte value, NUL
// included. A value is a run of the pool: an offset (0 to 255) and a length.
constexpr char READABLE_NAMES[] = "AL2O3(cr)                    O2(g)   AL  O   CL  C   ";
struct CharPool {
  char bytes[512];
  CharPool() {
    for (int i = 0; i < 512; ++i) bytes[i] = static_cast<char>((i * 73 + 11) & 0xFF);
    std::memcpy(bytes, READABLE_NAMES, sizeof READABLE_NAMES - 1);
  }
};
const CharPool char_pool;

float interesting_float(uint8_t choice) {
  static const float VALUES[] = {
      0.0f,        -0.0f,       0.5f,        0.125f,      0.005f,        0.0005f,
      0.006f,      0.0004f,     -0.004f,     2.0f,        1234.567f,     -110.527f,
      9.9995f,     99.995f,     0.995f,      0.9999999f,  12345675.0f,   12345665.0f,
      1.0e7f,      9999999.0f,  99999.99f,   -32768.0f,   3.4028235e38f, -3.4028235e38f,
      1.17549435e-38f, 1.0e-45f, 0.05f,      0.015f,      1.5f,          2.5f,
      std::nanf(""), -std::nanf(""), INFINITY, -INFINITY,
  };
  return VALUES[choice % (sizeof VALUES / sizeof VALUES[0])];
}

Value build_value(Input& in, FieldKind field_kind) {
  ValueKind kind = field_kind == FieldKind::Chars     ? ValueKind::Chars
                   : field_kind == FieldKind::Integer ? ValueKind::Integer
                                                      : ValueKind::Real;
  if (in.byte() % 32 == 0) kind = static_cast<ValueKind>(in.byte() % 3);   // the wrong kind
  switch (kind) {
    case ValueKind::Chars: {
      const int offset = in.byte();
      const int length = in.byte() % 70;
      return chars_value(char_pool.bytes + offset, static_cast<int16_t>(length));
    }
    case ValueKind::Integer:
      return integer_value(static_cast<int16_t>(in.word()));
    case ValueKind::Real:
      break;
  }
  const uint8_t how = in.byte() % 4;
  if (how == 0) return real_value(interesting_float(in.byte()));
  if (how == 1) {
    // A short decimal, the kind a data file holds.
    static const float SCALE[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f};
    const float value = static_cast<float>(static_cast<int16_t>(in.word())) / SCALE[in.byte() % 6];
    return real_value(value);
  }
  const uint32_t bits = in.bits();
  float value;
  std::memcpy(&value, &bits, 4);
  return real_value(value);
}

std::string describe_layout(const Field* fields, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const Field& f = fields[i];
    if (i > 0) out += ", ";
    switch (f.kind) {
      case FieldKind::Text: out += "\"" + shown(f.text, std::strlen(f.text)) + "\""; break;
      case FieldKind::Chars: out += "A" + std::to_string(f.width); break;
      case FieldKind::Integer: out += "I" + std::to_string(f.width); break;
      case FieldKind::Fixed:
        out += "F" + std::to_string(f.width) + "." + std::to_string(f.decimals);
        break;
      case FieldKind::Skip: out += std::to_string(f.width) + "X"; break;
      case FieldKind::Tab: out += "T" + std::to_string(f.width); break;
      case FieldKind::RecordEnd: out += "/"; break;
      case FieldKind::RepeatStart: out += std::to_string(f.width) + "("; break;
      case FieldKind::RepeatEnd: out += ")"; break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  Field fields[MAX_FIELDS];
  const int field_count = build_layout(in, fields);
  const Layout layout{fields, static_cast<int16_t>(field_count)};

  // The value fields a full run of the layout meets, in order.
  Walk counting;
  counting.fields = fields;
  counting.count = field_count;
  walk(counting, 0, field_count);
  const int available = static_cast<int>(counting.value_fields.size());
  const int value_count = in.byte() % 2 == 0 ? available : in.word() % (available + 1);
  std::vector<Value> values;
  values.reserve(static_cast<size_t>(value_count));
  for (int i = 0; i < value_count; ++i) {
    values.push_back(build_value(in, counting.value_fields[static_cast<size_t>(i)]));
  }

  // On the heap, so that a write past the records is caught.
  auto records = std::make_unique<Records>();
  std::memset(records.get(), 0x55, sizeof(Records));
  format_records(layout, values.data(), value_count, *records);

  Walk plain;
  plain.fields = fields;
  plain.count = field_count;
  plain.values = values.data();
  plain.value_count = value_count;
  walk(plain, 0, field_count);
  const std::vector<std::string>& expected = plain.out.records;
  const auto detail = [&] {
    std::string out = "layout " + describe_layout(fields, field_count) + " with " +
                      std::to_string(value_count) + " values; records:";
    for (int r = 0; r < records->count && r < MAX_RECORDS; ++r) {
      out += "\n   got  " + shown(records->text[r],
                                  static_cast<size_t>(records->length[r] >= 0 &&
                                                              records->length[r] <= MAX_RECORD_LENGTH
                                                          ? records->length[r]
                                                          : 0));
      if (static_cast<size_t>(r) < expected.size()) {
        out += "\n   want " + shown(expected[static_cast<size_t>(r)]);
      }
    }
    return out;
  };
  FUZZ_CHECK(records->count >= 1 && records->count <= MAX_RECORDS,
             "record count " + std::to_string(records->count));
  FUZZ_CHECK(records->count == static_cast<int>(expected.size()),
             detail() + "\n  " + std::to_string(records->count) + " records instead of " +
                 std::to_string(expected.size()));
  for (int r = 0; r < records->count; ++r) {
    FUZZ_CHECK(records->length[r] >= 0 && records->length[r] <= MAX_RECORD_LENGTH,
               "record " + std::to_string(r + 1) + " length " + std::to_string(records->length[r]));
    const std::string got(records->text[r], static_cast<size_t>(records->length[r]));
    FUZZ_CHECK(got == expected[static_cast<size_t>(r)],
               detail() + "\n  record " + std::to_string(r + 1) + " differs");
  }

  // Every number on its own, in the widths the program uses and in another.
  int checked = 0;
  for (const Value& value : values) {
    if (++checked > 32) break;
    if (value.kind == ValueKind::Real) {
      check_fixed(value.real, 6, 2);
      check_fixed(value.real, 9, 3);
      check_fixed(value.real, 1 + checked * 7 % 60, checked % 8);
    } else if (value.kind == ValueKind::Integer) {
      for (int width = 1; width <= 7; ++width) check_integer(value.integer, width);
    }
  }
  return 0;
}
