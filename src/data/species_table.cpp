// The working species table: slots keep their data; positions reach them through order.
#include "data/data.h"
#include "data/data_file_reader.h"

namespace specx {

void append_species(SpeciesTable& table) {
  // The search never hands over a species beyond the last slot; the guard keeps the
  // table whole should anything else try.
  if (table.count < MAX_SPECIES) ++table.count;
}

void reset_order(SpeciesTable& table) {
  for (int16_t position = 1; position <= table.count; ++position) table.order[position] = position;
}

void mark_eliminated(SpeciesTable& table, int16_t position) {
  if (position < 1 || position > table.count) return;
  table.table_code[table.order[position]] = 0;
}

// Drops the marked species by moving the last position into each gap; the caller
// sorts again, since this scrambles the order.
void compact_list(SpeciesTable& table) {
  int16_t position = 1;
  while (position <= table.count) {
    if (table.table_code[table.order[position]] == 0) {
      table.order[position] = table.order[table.count];
      --table.count;
    } else {
      ++position;
    }
  }
}

bool same_element(const char* first, const char* second) {
  return data_file::same_symbol(first, second);
}

}  // namespace specx
