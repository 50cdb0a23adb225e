// Small working lists for the export tests, filled by hand.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/data.h"

namespace specx::testing {

struct ExportSpecies {
  std::string name;
  int16_t table_code;
  float molecular_weight;
  float heat_of_formation;
  std::vector<float> moles;  // columns 1, 2, ...
};

inline std::unique_ptr<SpeciesTable> table_of(const std::vector<ExportSpecies>& species) {
  auto table = std::make_unique<SpeciesTable>();
  std::memset(table.get(), 0, sizeof(SpeciesTable));
  int16_t slot = 0;
  for (const ExportSpecies& s : species) {
    ++slot;
    std::memset(table->name[slot], ' ', NAME_LENGTH);
    std::memcpy(table->name[slot], s.name.data(), std::min<size_t>(s.name.size(), NAME_LENGTH));
    table->table_code[slot] = s.table_code;
    table->molecular_weight[slot] = s.molecular_weight;
    table->heat_of_formation[slot] = s.heat_of_formation;
    for (size_t j = 0; j < s.moles.size(); ++j) table->element_moles[slot][j + 1] = s.moles[j];
    table->order[slot] = slot;
  }
  table->count = slot;
  return table;
}

// Symbols as the element entry stores them: two characters, blank-padded.
inline ElementList elements_of(const std::vector<std::string>& symbols) {
  ElementList list;
  std::memset(&list, ' ', sizeof list);
  for (size_t k = 0; k < symbols.size(); ++k) {
    std::memcpy(list.symbol[k + 1], symbols[k].data(), std::min<size_t>(symbols[k].size(), 2));
  }
  return list;
}

// The five species of the layout tests: the worked example, a species without one of
// the listed elements, fields too wide for their columns, and values at the edges.
inline std::unique_ptr<SpeciesTable> five_species() {
  return table_of({
      {"AL2O3(CR)", 123, 101.9613f, -1675.7f, {2.0f, 3.0f}},
      {"AL(CR)", 5, 26.98154f, 0.0f, {1.0f, 0.0f}},
      {"BIGONE(L)", 10000, 12345.6f, 123456.0f, {1234.567f, 0.5f}},
      {"NEG(G)", -1000, 9999.99f, -10000.0f, {0.006f, 100.0f}},
      {"EDGE", -999, 0.0f, -9999.999f, {0.0f, 0.0f}},
  });
}

}  // namespace specx::testing
