#include "specx-dat/nasa_entry_fields.h"

#include <cstdlib>

namespace specx {
namespace {

std::string columns(const std::string& line, size_t first, size_t last) {
  std::string field;
  for (size_t c = first; c <= last; ++c) field.push_back(c <= line.size() ? line[c - 1] : ' ');
  return field;
}

std::string trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// A fixed-column number as Fortran reads it: a blank field is 0, D is an exponent.
bool number_field(const std::string& field, double& value) {
  std::string text = trimmed(field);
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

bool read_entry_fields(const NasaEntry& entry, NasaEntryFields& fields, std::string& reason) {
  if (entry.lines.size() < 2) {
    reason = "the entry has no second record";
    return false;
  }
  fields.comment = trimmed(columns(entry.lines[0], 16, 80));
  const std::string& record = entry.lines[1];
  for (size_t slot = 0; slot < 5; ++slot) {
    std::string symbol = trimmed(columns(record, 11 + 8 * slot, 12 + 8 * slot));
    double count = 0.0;
    if (symbol.empty() || !number_field(columns(record, 13 + 8 * slot, 18 + 8 * slot), count) ||
        count == 0.0) {
      continue;
    }
    symbol = upper_case(symbol);
    fields.elements.push_back({symbol, count});
  }
  double flag = 0.0;
  if (!number_field(columns(record, 51, 52), flag)) {
    reason = "phase flag '" + columns(record, 51, 52) + "' in columns 51-52";
    return false;
  }
  fields.phase_flag = static_cast<int>(flag);
  if (entry.intervals == 0) {
    if (entry.lines.size() < 3 ||
        !number_field(columns(entry.lines[2], 1, 11), fields.enthalpy_temperature)) {
      reason = "no temperature in columns 1-11 of the third record";
      return false;
    }
    return true;
  }
  for (int k = 0; k < entry.intervals; ++k) {
    const size_t first = 2 + 3 * static_cast<size_t>(k);
    if (entry.lines.size() < first + 3) {
      reason = "the entry ends inside interval " + std::to_string(k + 1);
      return false;
    }
    const std::string& range = entry.lines[first];
    const std::string& upper = entry.lines[first + 1];
    const std::string& lower = entry.lines[first + 2];
    NasaInterval interval;
    double count = 0.0;
    bool good = number_field(columns(range, 1, 11), interval.low) &&
                number_field(columns(range, 12, 22), interval.high) &&
                number_field(columns(range, 23, 23), count);
    interval.coefficient_count = static_cast<int>(count);
    for (size_t e = 0; e < 8 && good; ++e) {
      good = number_field(columns(range, 24 + 5 * e, 28 + 5 * e), interval.exponents[e]);
    }
    for (size_t c = 0; c < 5 && good; ++c) {
      good = number_field(columns(upper, 1 + 16 * c, 16 + 16 * c), interval.coefficients[c]);
    }
    good = good && number_field(columns(lower, 1, 16), interval.coefficients[5]) &&
           number_field(columns(lower, 17, 32), interval.coefficients[6]) &&
           number_field(columns(lower, 49, 64), interval.integration[0]) &&
           number_field(columns(lower, 65, 80), interval.integration[1]);
    if (!good || interval.coefficient_count < 1 || interval.coefficient_count > 7) {
      reason = "interval " + std::to_string(k + 1) + " cannot be read from its columns";
      return false;
    }
    fields.intervals.push_back(interval);
  }
  return true;
}

bool standard_coefficients(const NasaInterval& interval, double (&a)[7]) {
  if (interval.coefficient_count != 7) return false;
  bool seen[7] = {};
  for (int c = 0; c < 7; ++c) {
    const double exponent = interval.exponents[c];
    const int place = static_cast<int>(exponent) + 2;
    if (exponent != static_cast<double>(place - 2) || place < 0 || place > 6 || seen[place]) {
      return false;
    }
    seen[place] = true;
    a[place] = interval.coefficients[c];
  }
  return true;
}

}  // namespace specx
