// A species' thermodynamic functions from the NASA 9-coefficient form of its entries, and
// its formation properties from the elements in their reference states, for the pages of
// tables and plots the tool draws from the source database.
//
// Per interval: Cp/R = a1 T^-2 + a2 T^-1 + a3 + a4 T + a5 T^2 + a6 T^3 + a7 T^4,
// H/(RT) = -a1 T^-2 + a2 ln(T)/T + a3 + a4 T/2 + a5 T^2/3 + a6 T^3/4 + a7 T^4/5 + b1/T,
// S/R = -a1 T^-2/2 - a2/T + a3 ln T + a4 T + a5 T^2/2 + a6 T^3/3 + a7 T^4/4 + b2,
// at the database's standard pressure (1 bar). H is the database's assigned enthalpy: the
// heat of formation at 298.15 K plus H(T) - H(298.15).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "specx-dat/formats/nasa_entry_fields.h"
#include "specx-dat/formats/nasa_import.h"

namespace specx {

// The gas constant the coefficients were fitted with, J/(mol K).
constexpr double GAS_CONSTANT = 8.314510;
constexpr double REFERENCE_TEMPERATURE = 298.15;
// A lowest range that begins above 298.15 K but at most here is used down to 298.15 K.
constexpr double LOWEST_RANGE_REACH = 300.0;

struct ThermoValues {
  double cp = 0.0;  // J/(K mol)
  double h = 0.0;   // J/mol, the assigned enthalpy
  double s = 0.0;   // J/(K mol)
};

// One temperature range of one entry, in the standard exponents' order.
struct ThermoPiece {
  double low = 0.0;
  double high = 0.0;
  double a[7] = {};
  double b[2] = {};
};

// The values of one range at T (T itself not checked against the range).
ThermoValues piece_values(const ThermoPiece& piece, double t);

// Every range of every entry of one name, in source order.
struct ThermoFunctions {
  std::vector<ThermoPiece> pieces;

  // The first range holding T, or at 298.15 K the lowest range when it begins within
  // LOWEST_RANGE_REACH; nullptr otherwise.
  const ThermoPiece* piece_at(double t) const;
  bool values_at(double t, ThermoValues& values) const;
  double lowest() const;   // the lowest range's start (0 without ranges)
  double highest() const;  // the last range's end
};

// One entry's reading for the tables: its name, comment, date code, composition,
// molecular weight and stated heat of formation, with its functions.
struct ThermoEntry {
  std::string source_name;
  std::string comment;
  std::string reference_code;  // the date code, columns 4-9 of the second record
  std::vector<ElementAmount> elements;
  double molecular_weight = 0.0;  // g/mol, as the entry states it
  double heat_of_formation = 0.0; // J/mol at 298.15 K, as the entry states it
  int line = 0;
};

// Reads the entries of one name (the first gives name, comment and composition); false
// with a reason when a field or a range's exponents cannot be read.
bool read_thermo_entries(const std::vector<const NasaEntry*>& entries, ThermoEntry& entry,
                         ThermoFunctions& functions, std::string& reason);

// H(298.15 K) that H - H(298.15) counts from: the functions' own value where they reach
// 298.15 K, else the heat of formation the entry states.
double reference_enthalpy(const ThermoEntry& entry, const ThermoFunctions& functions);

// The database's reference entries: those marked "Ref-Elm" (or "Ref-Species", the
// electron's) in the comment of the products' section, made of one element.
struct ReferenceEntry {
  std::string source_name;
  std::string element;      // upper-case symbol
  double atoms = 1.0;       // atoms of the element in one mole of the entry
  ThermoFunctions functions;
};

struct ReferenceElements {
  std::vector<ReferenceEntry> entries;  // in source order
  std::map<std::string, std::vector<size_t>> by_element;  // places in `entries`

  // The reference entries of `element` whose ranges hold T, one per source name, lower
  // phase first (two at a transition between phases), at most MOST_HOLDING of them;
  // their count.
  static constexpr size_t MOST_HOLDING = 4;
  size_t holding(const std::string& element, double t,
                 const ReferenceEntry* (&found)[MOST_HOLDING]) const;
  // The same among the places of one element's entries (nullptr: none).
  size_t holding(const std::vector<size_t>* places, double t,
                 const ReferenceEntry* (&found)[MOST_HOLDING]) const;
  // Every reference entry of `element`.
  std::vector<const ReferenceEntry*> of_element(const std::string& element) const;
};

ReferenceElements reference_elements(const NasaSource& source);

// The reference entries of a row, one per element of the species (at most five).
struct RowReferences {
  const ReferenceEntry* at[5] = {};
  size_t count = 0;

  size_t size() const { return count; }
  const ReferenceEntry* operator[](size_t k) const { return at[k]; }
  const ReferenceEntry* const* begin() const { return at; }
  const ReferenceEntry* const* end() const { return at + count; }
  void push_back(const ReferenceEntry* one) { at[count++] = one; }
};

// One row of a page.
struct TableRow {
  double t = 0.0;
  bool has_values = false;     // the species' functions hold T
  double cp = 0.0, s = 0.0;    // J/(K mol)
  double gef = 0.0;            // -[G - H(298.15)]/T, J/(K mol)
  double h_relative = 0.0;     // H - H(298.15), kJ/mol
  bool has_formation = false;  // every element has a reference entry holding T
  double dfh = 0.0, dfg = 0.0; // kJ/mol
  double log_kf = 0.0;
  double dfs = 0.0;            // J/(K mol), for the checks
  std::string note;            // why a value is missing, or the reference phases used
  RowReferences references;
};

// What the rows of one species share: H(298.15 K) that H - H(298.15) counts from, and
// the reference entries of each of its elements (nullptr: the element has none).
struct RowBasis {
  static constexpr size_t MOST_ELEMENTS = 5;
  double reference_enthalpy = 0.0;
  const std::vector<size_t>* element_references[MOST_ELEMENTS] = {};
};
RowBasis row_basis(const ThermoEntry& entry, const ThermoFunctions& functions,
                   const ReferenceElements& references);

// The rows at T: one, or one per phase where a reference element changes phase at T.
std::vector<TableRow> rows_at(const ThermoEntry& entry, const ThermoFunctions& functions,
                              const ReferenceElements& references, double t);
// The same, added to `rows`, with the species' basis worked out before.
void append_rows_at(const ThermoEntry& entry, const ThermoFunctions& functions,
                    const ReferenceElements& references, const RowBasis& basis, double t,
                    std::vector<TableRow>& rows);

// Where the species' reference elements change phase: the end of a range of one
// reference entry that another of the element begins with; in ascending order.
std::vector<double> phase_changes(const ThermoEntry& entry, const ReferenceElements& references);

// The classic grid within the functions' ranges: 200, 250, 298.15, 300, 350, 400, 450,
// 500, then every 100 K to the last range's end and that end, with the phase transitions
// of the species' reference elements inside the ranges; 298.15 K alone for an entry
// without ranges (its row says so).
std::vector<double> default_temperatures(const ThermoEntry& entry, const ThermoFunctions& functions,
                                         const ReferenceElements& references);

// Reads "298.15,500:3000:250" (values and FROM:TO:STEP ranges, TO included); false
// with a reason for a bad item, a step not above 0 or a temperature not above 0.
bool parse_temperatures(const std::string& text, std::vector<double>& temperatures,
                        std::string& reason);

// The shortest decimal text that reads back as `value` (at most 17 digits), for the
// values written at full precision.
std::string exact_text(double value);
void append_exact(std::string& text, double value);
// The same at `first`, with room up to `last` (32 characters are enough); its end.
char* write_exact(char* first, char* last, double value);

}  // namespace specx
