#include "specx-dat/formats/fixed_fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace specx {
namespace {

std::string without_blanks(const std::string& field) {
  std::string text;
  for (char c : field) {
    if (c != ' ') text.push_back(c);
  }
  return text;
}

}  // namespace

bool fixed_number(const std::string& field, double& value) {
  // The field's characters but blanks, with room for an end for strtod; on the stack
  // for a field of the database's widths.
  char small[64];
  std::string large;
  char* number = small;
  if (field.size() >= sizeof small) {
    large.assign(field.size() + 1, '\0');
    number = large.data();
  }
  size_t size = 0;
  for (char c : field) {
    if (c != ' ') number[size++] = c;
  }
  size_t i = 0;
  if (i < size && (number[i] == '+' || number[i] == '-')) ++i;
  size_t digits = 0;
  while (i < size && is_ascii_digit(number[i])) ++i, ++digits;
  if (i == size || number[i] != '.') return false;
  ++i;
  while (i < size && is_ascii_digit(number[i])) ++i, ++digits;
  if (digits == 0) return false;
  if (i < size && (number[i] == 'E' || number[i] == 'e' || number[i] == 'D' || number[i] == 'd')) {
    number[i] = 'E';
    ++i;
    if (i < size && (number[i] == '+' || number[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < size && is_ascii_digit(number[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (i != size) return false;
  // Correctly rounded either way; from_chars takes no leading plus and leaves a value
  // beyond a double's range to strtod, which gives it as the reader always took it (too
  // large: no number; too small: 0 or a denormal).
  const char* first = number[0] == '+' ? number + 1 : number;
  const std::from_chars_result read = std::from_chars(first, number + size, value);
  if (read.ec == std::errc::result_out_of_range) {
    number[size] = '\0';
    value = std::strtod(number, nullptr);
  } else if (read.ec != std::errc() || read.ptr != number + size) {
    return false;
  }
  return std::isfinite(value);
}

bool fixed_integer(const std::string& field, int& value) {
  std::string number = without_blanks(field);
  size_t i = 0;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
  if (i == number.size() || number.size() > 9) return false;
  for (size_t k = i; k < number.size(); ++k) {
    if (!is_ascii_digit(number[k])) return false;
  }
  value = std::atoi(number.c_str());
  return true;
}

}  // namespace specx
