// The two export layouts of the working list.
#pragma once

#include <cstdint>

#include "data/data.h"

namespace specx {

// The dialogue of menu code 8: asks for the file name and the layout and writes it.
void export_species_list(const SpeciesTable& table, const ElementList& elements,
                         int16_t element_count);
// The two layouts, written to a unit that is open for formatted output.
void write_solgasmix_layout(int16_t unit, const SpeciesTable& table,
                            const ElementList& elements, int16_t element_count);
void write_table_layout(int16_t unit, const SpeciesTable& table);

}  // namespace specx
