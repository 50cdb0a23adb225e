#include "specx-dat/cantera_writer.h"

#include <algorithm>
#include <charconv>

#include "specx-dat/nasa_entry_fields.h"
#include "term/cp437.h"

namespace specx {
namespace {

// The shortest text that reads back as the same double, always with a decimal point
// so that every YAML reader takes it as a number.
std::string number_text(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  std::string number(text, result.ptr);
  if (number.find_first_of(".n") != std::string::npos) return number;  // n: inf, nan
  size_t exponent = number.find('e');
  if (exponent == std::string::npos) return number + ".0";
  return number.insert(exponent, ".0");
}

struct Range {
  double low;
  double high;
  double row[9];
};

bool ranges_of(const CanteraSpecies& species, std::vector<Range>& ranges, std::string& reason) {
  for (const NasaEntry* entry : species.entries) {
    NasaEntryFields fields;
    if (!read_entry_fields(*entry, fields, reason)) return false;
    if (fields.intervals.empty()) {
      reason = "its entry " + entry->source_name +
               " gives an enthalpy at one temperature only, no coefficients";
      return false;
    }
    for (const NasaInterval& interval : fields.intervals) {
      // A range that ends where it begins or before holds no temperature (the database
      // has a few, "300 to 298.15 K" before a range from 298.15 K); it is left out.
      if (!(interval.low < interval.high)) continue;
      Range range{interval.low, interval.high, {}};
      double a[7];
      if (!standard_coefficients(interval, a)) {
        reason = "its entry " + entry->source_name +
                 " has coefficients of other powers of T than -2 to 4";
        return false;
      }
      std::copy(a, a + 7, range.row);
      range.row[7] = interval.integration[0];
      range.row[8] = interval.integration[1];
      ranges.push_back(range);
    }
  }
  if (ranges.empty()) {
    reason = "none of its temperature ranges holds a temperature";
    return false;
  }
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const Range& a, const Range& b) { return a.low < b.low; });
  for (size_t k = 1; k < ranges.size(); ++k) {
    if (ranges[k].low != ranges[k - 1].high) {
      reason = "its temperature ranges leave a gap or overlap at " +
               number_text(ranges[k - 1].high) + " K";
      return false;
    }
  }
  return true;
}

// A double-quoted YAML string; the name's bytes are code page 437.
std::string quoted(const std::string& text) {
  std::string utf8 = cp437_to_utf8(text.data(), static_cast<int>(text.size()));
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      const char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string composition_text(const std::vector<ElementAmount>& elements) {
  std::string text = "{";
  for (size_t k = 0; k < elements.size(); ++k) {
    if (k > 0) text += ", ";
    text += cantera_element(elements[k].symbol) + ": " + number_text(elements[k].count);
  }
  return text + "}";
}

}  // namespace

std::string cantera_element(const std::string& symbol) {
  std::string spelt = symbol;
  for (size_t k = 1; k < spelt.size(); ++k) {
    if (spelt[k] >= 'A' && spelt[k] <= 'Z') spelt[k] = static_cast<char>(spelt[k] + 32);
  }
  return spelt;
}

bool cantera_writable(const CanteraSpecies& species, std::string& reason) {
  std::vector<Range> ranges;
  return ranges_of(species, ranges, reason);
}

std::string cantera_text(const std::string& source, const std::vector<CanteraSpecies>& species) {
  std::vector<std::string> gas_elements;
  std::vector<const CanteraSpecies*> gases;
  for (const CanteraSpecies& one : species) {
    if (!one.in_gas_phase) continue;
    gases.push_back(&one);
    for (const ElementAmount& element : one.elements) {
      std::string symbol = cantera_element(element.symbol);
      if (std::find(gas_elements.begin(), gas_elements.end(), symbol) == gas_elements.end()) {
        gas_elements.push_back(symbol);
      }
    }
  }
  std::string text = "description: " + quoted("species of " + source + ", written by specx-dat") +
                     "\n\n";
  if (gases.empty()) {
    text += "phases: []\n";
  } else {
    text += "phases:\n- name: gas\n  thermo: ideal-gas\n  elements: [";
    for (size_t k = 0; k < gas_elements.size(); ++k) {
      text += (k > 0 ? ", " : "") + gas_elements[k];
    }
    text += "]\n  species: [";
    for (size_t k = 0; k < gases.size(); ++k) {
      text += (k > 0 ? ", " : "") + quoted(gases[k]->name);
    }
    text += "]\n";
  }
  text += "\nspecies:\n";
  for (const CanteraSpecies& one : species) {
    std::vector<Range> ranges;
    std::string reason;
    ranges_of(one, ranges, reason);
    text += "- name: " + quoted(one.name) + "\n";
    text += "  composition: " + composition_text(one.elements) + "\n";
    text += "  thermo:\n    model: NASA9\n    reference-pressure: 1 bar\n";
    text += "    temperature-ranges: [";
    for (size_t k = 0; k < ranges.size(); ++k) text += number_text(ranges[k].low) + ", ";
    text += (ranges.empty() ? std::string() : number_text(ranges.back().high)) + "]\n";
    text += "    data:\n";
    for (const Range& range : ranges) {
      text += "    - [";
      for (int c = 0; c < 9; ++c) text += (c > 0 ? ", " : "") + number_text(range.row[c]);
      text += "]\n";
    }
    std::string entries;
    for (const NasaEntry* entry : one.entries) {
      entries += (entries.empty() ? "" : ", ") + std::string("line ") + std::to_string(entry->line);
    }
    text += "  note: " +
            quoted(source + " entry " + one.entries.front()->source_name + " (" + entries +
                   "), table code " + std::to_string(one.table_code)) +
            "\n";
  }
  return text;
}

}  // namespace specx
