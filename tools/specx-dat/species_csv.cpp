#include "specx-dat/species_csv.h"

#include <charconv>
#include <cstring>

namespace specx {

const char CSV_HEADER[] =
    "name,table_code,molecular_weight,heat_of_formation,"
    "element_1,moles_1,element_2,moles_2,element_3,moles_3,element_4,moles_4,"
    "element_5,moles_5,element_6,moles_6,element_7,moles_7,element_8,moles_8,"
    "element_9,moles_9,element_10,moles_10";

std::string trimmed_name(const char* name) {
  int length = NAME_LENGTH;
  while (length > 0 && name[length - 1] == ' ') --length;
  return std::string(name, static_cast<size_t>(length));
}

namespace {

bool needs_quotes(const std::string& field) {
  if (field.empty()) return false;
  if (field[0] == ' ' || field[0] == '#') return true;
  return field.find_first_of(",\"\r\n") != std::string::npos;
}

void append_field(std::string& line, const std::string& field) {
  if (!needs_quotes(field)) {
    line += field;
    return;
  }
  line += '"';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string symbol_text(const char* symbol) {
  return symbol[1] == ' ' ? std::string(symbol, 1) : std::string(symbol, 2);
}

// One record of fields, as the CSV text holds it.
struct CsvRow {
  int line;
  std::vector<std::string> fields;
};

// Splits the text into rows of fields; comments and empty lines are dropped.
bool split_rows(const std::string& text, std::vector<CsvRow>& rows,
                std::vector<std::string>& errors) {
  size_t i = 0;
  int line = 1;
  const size_t size = text.size();
  while (i < size) {
    // Comment and empty lines.
    if (text[i] == '#' || text[i] == '\n' ||
        (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')) {
      while (i < size && text[i] != '\n') ++i;
      ++i;
      ++line;
      continue;
    }
    CsvRow row{line, {}};
    bool row_ended = false;
    while (!row_ended) {
      std::string field;
      if (i < size && text[i] == '"') {
        ++i;
        bool closed = false;
        while (i < size) {
          char c = text[i++];
          if (c == '"') {
            if (i < size && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            closed = true;
            break;
          }
          if (c == '\n') ++line;
          field += c;
        }
        if (!closed) {
          errors.push_back("line " + std::to_string(row.line) + ": a quoted field is not closed");
          return false;
        }
        if (i < size && text[i] != ',' && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < size && text[i + 1] == '\n') &&
            !(text[i] == '\r' && i + 1 == size)) {
          errors.push_back("line " + std::to_string(line) +
                           ": text after the closing quote of a field");
          return false;
        }
      } else {
        while (i < size && text[i] != ',' && text[i] != '\n' &&
               !(text[i] == '\r' && (i + 1 == size || text[i + 1] == '\n'))) {
          if (text[i] == '"') {
            errors.push_back("line " + std::to_string(line) +
                             ": a double quote inside a field that is not quoted");
            return false;
          }
          field += text[i++];
        }
      }
      row.fields.push_back(field);
      if (i < size && text[i] == ',') {
        ++i;
        continue;
      }
      // The end of the line or of the text.
      if (i < size && text[i] == '\r') ++i;
      if (i < size && text[i] == '\n') ++i;
      ++line;
      row_ended = true;
    }
    rows.push_back(row);
  }
  return true;
}

std::string trim_blanks(const std::string& field) {
  size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = field.find_last_not_of(' ');
  return field.substr(first, last - first + 1);
}

bool parse_float(const std::string& field, float& value) {
  std::string text = trim_blanks(field);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last;
}

bool parse_code(const std::string& field, int16_t& value) {
  std::string text = trim_blanks(field);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  int number = 0;
  auto result = std::from_chars(first, last, number);
  if (result.ec != std::errc() || result.ptr != last) return false;
  if (number < -32768 || number > 32767) return false;
  value = static_cast<int16_t>(number);
  return true;
}

bool valid_symbol(const std::string& symbol) {
  if (symbol.empty() || symbol.size() > 2) return false;
  for (char c : symbol) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

}  // namespace

std::string float_text(float value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string csv_line(const SpeciesRecord& species) {
  std::string line;
  append_field(line, trimmed_name(species.name));
  line += ',';
  line += std::to_string(species.table_code);
  line += ',';
  line += float_text(species.molecular_weight);
  line += ',';
  line += float_text(species.heat_of_formation);
  int pairs = species.element_count < 0 ? 0 : species.element_count;
  if (pairs > MAX_ELEMENTS) pairs = MAX_ELEMENTS;
  for (int k = 0; k < pairs; ++k) {
    line += ',';
    append_field(line, symbol_text(species.symbols[k]));
    line += ',';
    line += float_text(species.moles[k]);
  }
  return line;
}

std::string csv_text(const std::vector<SpeciesRecord>& species) {
  std::string text = std::string(CSV_HEADER) + "\n";
  for (const SpeciesRecord& one : species) text += csv_line(one) + "\n";
  return text;
}

bool read_csv(const std::string& text, std::vector<SpeciesRecord>& species, std::vector<int>& lines,
              std::vector<std::string>& errors) {
  std::vector<CsvRow> rows;
  if (!split_rows(text, rows, errors)) return false;
  if (rows.empty()) {
    errors.push_back("line 1: the header line is missing");
    return false;
  }
  std::string header;
  for (size_t k = 0; k < rows[0].fields.size(); ++k) {
    if (k > 0) header += ',';
    header += rows[0].fields[k];
  }
  if (header != CSV_HEADER) {
    errors.push_back("line " + std::to_string(rows[0].line) + ": the header line is not \"" +
                     CSV_HEADER + "\"");
    return false;
  }
  const size_t errors_before = errors.size();
  for (size_t r = 1; r < rows.size(); ++r) {
    CsvRow& row = rows[r];
    const std::string at = "line " + std::to_string(row.line) + ": ";
    std::vector<std::string>& fields = row.fields;
    while (fields.size() > 4 && fields.back().empty()) fields.pop_back();
    if (fields.size() < 4) {
      errors.push_back(at + "needs at least 4 fields (name, table code, weight, heat)");
      continue;
    }
    if (fields.size() % 2 != 0) {
      errors.push_back(at + "element " + fields.back() + " has no moles");
      continue;
    }
    const size_t pairs = (fields.size() - 4) / 2;
    std::string name = fields[0];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    bool good = true;
    auto fault = [&](const std::string& message) {
      errors.push_back(at + message);
      good = false;
    };
    if (name.size() > static_cast<size_t>(NAME_LENGTH)) {
      fault("name " + name + " is longer than " + std::to_string(NAME_LENGTH) + " characters");
    }
    int16_t code = 0;
    if (!parse_code(fields[1], code)) {
      fault("table code " + fields[1] + " is not a whole number from -32768 to 32767");
    } else if (code == 0) {
      fault("table code 0 (the program takes 0 as the mark of an eliminated species)");
    }
    float weight = 0.0f;
    float heat = 0.0f;
    if (!parse_float(fields[2], weight))
      fault("molecular weight " + fields[2] + " is not a number");
    if (!parse_float(fields[3], heat)) fault("heat of formation " + fields[3] + " is not a number");
    if (pairs > static_cast<size_t>(MAX_ELEMENTS)) {
      fault(std::to_string(pairs) + " elements, more than " + std::to_string(MAX_ELEMENTS));
    }
    std::vector<std::pair<std::string, float>> elements;
    for (size_t k = 0; k < pairs && k < static_cast<size_t>(MAX_ELEMENTS); ++k) {
      const std::string& symbol = fields[4 + 2 * k];
      const std::string& moles_field = fields[5 + 2 * k];
      if (!valid_symbol(symbol)) {
        fault("element symbol \"" + symbol + "\" is not one or two upper-case letters");
      }
      float moles = 0.0f;
      if (!parse_float(moles_field, moles)) {
        fault("moles " + moles_field + " of " + symbol + " is not a number");
      }
      elements.push_back({symbol, moles});
    }
    if (!good) continue;
    species.push_back(make_species(name, code, weight, heat, elements));
    lines.push_back(row.line);
  }
  return errors.size() == errors_before;
}

}  // namespace specx
