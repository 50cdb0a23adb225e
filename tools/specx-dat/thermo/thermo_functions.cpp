#include "specx-dat/thermo/thermo_functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "specx-dat/commands/command_options.h"

namespace specx {
namespace {

// A number of the entry's second record, blanks around it ignored; 0 when blank.
double record_number(const std::string& record, size_t first, size_t last) {
  if (record.size() < first) return 0.0;
  return std::strtod(record.substr(first - 1, last - first + 1).c_str(), nullptr);
}

std::string record_text(const std::string& record, size_t first, size_t last) {
  if (record.size() < first) return "";
  std::string text = record.substr(first - 1, last - first + 1);
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

bool pieces_of(const NasaEntry& entry, NasaEntryFields& fields,
               std::vector<ThermoPiece>& pieces, std::string& reason) {
  if (!read_entry_fields(entry, fields, reason)) return false;
  for (const NasaInterval& interval : fields.intervals) {
    ThermoPiece piece;
    if (!standard_coefficients(interval, piece.a)) {
      reason = "a range of " + entry.source_name + " has other exponents than -2 to 4";
      return false;
    }
    piece.low = interval.low;
    piece.high = interval.high;
    piece.b[0] = interval.integration[0];
    piece.b[1] = interval.integration[1];
    pieces.push_back(piece);
  }
  return true;
}

bool holds(const ThermoPiece& piece, double t) { return t >= piece.low && t <= piece.high; }

bool is_reference_comment(const std::string& comment) {
  return comment.find("Ref-Elm") != std::string::npos ||
         comment.find("Ref-Species") != std::string::npos;
}

}  // namespace

ThermoValues piece_values(const ThermoPiece& piece, double t) {
  const double* a = piece.a;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  const double log_t = std::log(t);
  ThermoValues values;
  values.cp = GAS_CONSTANT * (a[0] / t2 + a[1] / t + a[2] + a[3] * t + a[4] * t2 + a[5] * t3 +
                              a[6] * t4);
  values.h = GAS_CONSTANT * (-a[0] / t + a[1] * log_t + a[2] * t + a[3] * t2 / 2 +
                             a[4] * t3 / 3 + a[5] * t4 / 4 + a[6] * t4 * t / 5 + piece.b[0]);
  values.s = GAS_CONSTANT * (-a[0] / t2 / 2 - a[1] / t + a[2] * log_t + a[3] * t +
                             a[4] * t2 / 2 + a[5] * t3 / 3 + a[6] * t4 / 4 + piece.b[1]);
  return values;
}

const ThermoPiece* ThermoFunctions::piece_at(double t) const {
  for (const ThermoPiece& piece : pieces) {
    if (holds(piece, t)) return &piece;
  }
  if (t == REFERENCE_TEMPERATURE) {
    const ThermoPiece* lowest_piece = nullptr;
    for (const ThermoPiece& piece : pieces) {
      if (lowest_piece == nullptr || piece.low < lowest_piece->low) lowest_piece = &piece;
    }
    if (lowest_piece != nullptr && lowest_piece->low > t && lowest_piece->low <= LOWEST_RANGE_REACH) {
      return lowest_piece;
    }
  }
  return nullptr;
}

bool ThermoFunctions::values_at(double t, ThermoValues& values) const {
  const ThermoPiece* piece = piece_at(t);
  if (piece == nullptr) return false;
  values = piece_values(*piece, t);
  return true;
}

double ThermoFunctions::lowest() const {
  double low = 0.0;
  for (const ThermoPiece& piece : pieces) {
    if (&piece == &pieces.front() || piece.low < low) low = piece.low;
  }
  return low;
}

double ThermoFunctions::highest() const {
  double high = 0.0;
  for (const ThermoPiece& piece : pieces) high = std::max(high, piece.high);
  return high;
}

bool read_thermo_entries(const std::vector<const NasaEntry*>& entries, ThermoEntry& entry,
                         ThermoFunctions& functions, std::string& reason) {
  for (const NasaEntry* one : entries) {
    NasaEntryFields fields;
    if (!pieces_of(*one, fields, functions.pieces, reason)) {
      reason = "line " + std::to_string(one->line) + ": " + reason;
      return false;
    }
    if (one != entries.front()) continue;
    entry.source_name = one->source_name;
    entry.comment = fields.comment;
    entry.elements = fields.elements;
    entry.line = one->line;
    const std::string& record = one->lines[1];
    entry.reference_code = record_text(record, 4, 9);
    entry.molecular_weight = record_number(record, 53, 65);
    entry.heat_of_formation = record_number(record, 66, 80);
  }
  return true;
}

double reference_enthalpy(const ThermoEntry& entry, const ThermoFunctions& functions) {
  ThermoValues values;
  if (functions.values_at(REFERENCE_TEMPERATURE, values)) return values.h;
  return entry.heat_of_formation;
}

std::vector<const ReferenceEntry*> ReferenceElements::of_element(const std::string& element) const {
  std::vector<const ReferenceEntry*> found;
  const auto places = by_element.find(element);
  if (places == by_element.end()) return found;
  for (size_t place : places->second) found.push_back(&entries[place]);
  return found;
}

size_t ReferenceElements::holding(const std::string& element, double t,
                                 const ReferenceEntry* (&found)[MOST_HOLDING]) const {
  const auto places = by_element.find(element);
  return holding(places == by_element.end() ? nullptr : &places->second, t, found);
}

size_t ReferenceElements::holding(const std::vector<size_t>* places, double t,
                                 const ReferenceEntry* (&found)[MOST_HOLDING]) const {
  if (places == nullptr) return 0;
  size_t count = 0;
  for (size_t place : *places) {
    const ReferenceEntry* one = &entries[place];
    if (one->functions.piece_at(t) == nullptr) continue;
    bool named = false;
    for (size_t k = 0; k < count; ++k) named = named || found[k]->source_name == one->source_name;
    if (!named && count < MOST_HOLDING) found[count++] = one;
  }
  // (Sorted only where there is something to sort: the sort takes a buffer from the heap.)
  if (count > 1) {
    std::stable_sort(found, found + count, [t](const ReferenceEntry* a, const ReferenceEntry* b) {
      return a->functions.piece_at(t)->low < b->functions.piece_at(t)->low;
    });
  }
  return count;
}

ReferenceElements reference_elements(const NasaSource& source) {
  ReferenceElements references;
  for (const NasaEntry& entry : source.entries) {
    if (entry.reactant || entry.lines.empty() || !is_reference_comment(entry.lines[0])) continue;
    NasaEntryFields fields;
    ReferenceEntry one;
    std::string reason;
    if (!pieces_of(entry, fields, one.functions.pieces, reason) || fields.elements.size() != 1 ||
        !is_reference_comment(fields.comment) || one.functions.pieces.empty()) {
      continue;
    }
    one.source_name = entry.source_name;
    one.element = fields.elements[0].symbol;
    one.atoms = fields.elements[0].count;
    references.by_element[one.element].push_back(references.entries.size());
    references.entries.push_back(one);
  }
  return references;
}

RowBasis row_basis(const ThermoEntry& entry, const ThermoFunctions& functions,
                   const ReferenceElements& references) {
  RowBasis basis;
  basis.reference_enthalpy = reference_enthalpy(entry, functions);
  const size_t elements = std::min(entry.elements.size(), RowBasis::MOST_ELEMENTS);
  for (size_t e = 0; e < elements; ++e) {
    const auto places = references.by_element.find(entry.elements[e].symbol);
    if (places != references.by_element.end()) basis.element_references[e] = &places->second;
  }
  return basis;
}

std::vector<TableRow> rows_at(const ThermoEntry& entry, const ThermoFunctions& functions,
                              const ReferenceElements& references, double t) {
  std::vector<TableRow> rows;
  append_rows_at(entry, functions, references, row_basis(entry, functions, references), t, rows);
  return rows;
}

void append_rows_at(const ThermoEntry& entry, const ThermoFunctions& functions,
                    const ReferenceElements& references, const RowBasis& basis, double t,
                    std::vector<TableRow>& rows) {
  TableRow row;
  row.t = t;
  ThermoValues own;
  if (!functions.values_at(t, own)) {
    row.note = functions.pieces.empty() ? "no temperature ranges: a heat of formation only"
                                        : "outside the species' temperature ranges";
    rows.push_back(row);
    return;
  }
  row.has_values = true;
  row.cp = own.cp;
  row.s = own.s;
  const double relative = own.h - basis.reference_enthalpy;
  row.h_relative = relative / 1000.0;
  row.gef = own.s - relative / t;

  const ReferenceEntry* held[RowBasis::MOST_ELEMENTS][ReferenceElements::MOST_HOLDING];
  size_t held_count[RowBasis::MOST_ELEMENTS] = {};
  const size_t elements = std::min(entry.elements.size(), RowBasis::MOST_ELEMENTS);
  size_t variants = 1;
  for (size_t e = 0; e < elements; ++e) {
    held_count[e] = references.holding(basis.element_references[e], t, held[e]);
    if (held_count[e] == 0) {
      row.note = "no reference state of " + entry.elements[e].symbol + " at this temperature";
      rows.push_back(row);
      return;
    }
    variants = std::max(variants, held_count[e]);
  }
  for (size_t k = 0; k < variants; ++k) {
    TableRow& one = rows.emplace_back(row);
    double h = own.h;
    double s = own.s;
    for (size_t e = 0; e < elements; ++e) {
      const ReferenceEntry* reference = held[e][std::min(k, held_count[e] - 1)];
      const ThermoValues values = piece_values(*reference->functions.piece_at(t), t);
      const double share = entry.elements[e].count / reference->atoms;
      h -= share * values.h;
      s -= share * values.s;
      one.references.push_back(reference);
      if (held_count[e] > 1) {
        one.note += (one.note.empty() ? "with " : ", ") + reference->source_name;
      }
    }
    one.has_formation = true;
    one.dfh = h / 1000.0;
    one.dfs = s;
    one.dfg = (h - t * s) / 1000.0;
    one.log_kf = -(h - t * s) / (GAS_CONSTANT * t * std::log(10.0));
  }
}

std::vector<double> phase_changes(const ThermoEntry& entry, const ReferenceElements& references) {
  std::vector<double> changes;
  for (const ElementAmount& element : entry.elements) {
    const std::vector<const ReferenceEntry*> phases = references.of_element(element.symbol);
    for (const ReferenceEntry* lower : phases) {
      for (const ReferenceEntry* upper : phases) {
        if (lower->source_name == upper->source_name) continue;
        for (const ThermoPiece& end : lower->functions.pieces) {
          for (const ThermoPiece& begin : upper->functions.pieces) {
            if (end.high == begin.low) changes.push_back(end.high);
          }
        }
      }
    }
  }
  std::sort(changes.begin(), changes.end());
  changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
  return changes;
}

std::vector<double> default_temperatures(const ThermoEntry& entry, const ThermoFunctions& functions,
                                         const ReferenceElements& references) {
  std::vector<double> grid = {200, 250, REFERENCE_TEMPERATURE, 300, 350, 400, 450, 500};
  const double highest = functions.highest();
  for (double t = 600; t <= highest; t += 100) grid.push_back(t);
  if (highest > 500 && std::fmod(highest, 100.0) != 0.0) grid.push_back(highest);
  const std::vector<double> changes = phase_changes(entry, references);
  grid.insert(grid.end(), changes.begin(), changes.end());
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  std::vector<double> within;
  // An entry without ranges still has its row, which says so.
  if (functions.pieces.empty()) within.push_back(REFERENCE_TEMPERATURE);
  for (double t : grid) {
    if (functions.piece_at(t) != nullptr) within.push_back(t);
  }
  return within;
}

bool parse_temperatures(const std::string& text, std::vector<double>& temperatures,
                        std::string& reason) {
  constexpr size_t MOST = 100000;
  auto number = [](const std::string& item, double& value) {
    char* end = nullptr;
    value = std::strtod(item.c_str(), &end);
    return !item.empty() && *end == '\0' && std::isfinite(value);
  };
  for (const std::string& item : comma_list(text)) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t colon; (colon = item.find(':', start)) != std::string::npos; start = colon + 1) {
      parts.push_back(item.substr(start, colon - start));
    }
    parts.push_back(item.substr(start));
    double from = 0, to = 0, step = 0;
    if (parts.size() == 1 && number(parts[0], from)) {
      temperatures.push_back(from);
    } else if (parts.size() == 3 && number(parts[0], from) && number(parts[1], to) &&
               number(parts[2], step) && step > 0 && to >= from) {
      const double count = std::floor((to - from) / step * (1 + 1e-12)) + 1;
      if (count > static_cast<double>(MOST)) {
        reason = "more than " + std::to_string(MOST) + " temperatures in " + item;
        return false;
      }
      for (double k = 0; k < count; ++k) temperatures.push_back(from + k * step);
    } else {
      reason = "'" + item + "' is neither a temperature nor FROM:TO:STEP";
      return false;
    }
    if (temperatures.size() > MOST) {
      reason = "more than " + std::to_string(MOST) + " temperatures";
      return false;
    }
  }
  for (double t : temperatures) {
    if (!(t > 0)) {
      reason = "a temperature must be above 0 K";
      return false;
    }
  }
  if (temperatures.empty()) {
    reason = "no temperature given";
    return false;
  }
  return true;
}

char* write_exact(char* first, char* last, double value) {
  if (value == 0.0) value = 0.0;  // no "-0"
  return std::to_chars(first, last, value).ptr;
}

void append_exact(std::string& text, double value) {
  char digits[40];
  text.append(digits, write_exact(digits, digits + sizeof digits, value));
}

std::string exact_text(double value) {
  std::string text;
  append_exact(text, value);
  return text;
}

}  // namespace specx
