// Writes chosen species as an input file in Cantera's YAML format: a `species` list,
// each with its composition and its NASA 9-coefficient thermo (the source's
// temperature ranges, one row [a1..a7, b1, b2] per range, reference pressure 1 bar,
// the source's standard state), and a `phases` list with one ideal-gas phase of the
// gases. Condensed species are listed as species only: a phase of their own needs an
// equation of state that the source does not give.
#pragma once

#include <string>
#include <vector>

#include "specx-dat/nasa_import.h"
#include "specx-dat/species_names.h"

namespace specx {

struct CanteraSpecies {
  std::string name;                      // the species' name in the file written
  std::vector<ElementAmount> elements;   // upper-case symbols, E for electrons
  std::vector<const NasaEntry*> entries; // every entry of the species, in source order
  long table_code = 0;
  bool in_gas_phase = false;             // a gas of the database's product section
};

// Whether the species' entries can be written as one NASA9 thermo: every entry with
// temperature intervals, the standard exponents -2..4, and ranges that follow one
// another without a gap (a range that ends where it begins or before is left out).
// False with the reason otherwise.
bool cantera_writable(const CanteraSpecies& species, std::string& reason);

// The whole file; `source` names the database in each species' note. Every species
// must be writable (above).
std::string cantera_text(const std::string& source, const std::vector<CanteraSpecies>& species);

// An element symbol as Cantera spells it: AL -> Al, E stays E.
std::string cantera_element(const std::string& symbol);

}  // namespace specx
