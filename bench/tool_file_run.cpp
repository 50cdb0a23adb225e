// Large inputs for the data tool's benchmark (bench/data_tool.sh): a data file of
// unique names in byte order whose weights agree with their compositions, or the same
// species as CSV in a scrambled order, for import-csv's sort.
//
//   tool_file_run data FILE SIZE_GIB
//   tool_file_run csv FILE SIZE_GIB
//
// Table codes repeat after 32,767 species: a 16-bit code cannot tell more apart.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data_file_writer.h"

namespace {

using namespace specx;

const char* const SYMBOLS[] = {"C", "H", "O", "N"};
const double WEIGHTS[] = {12.011, 1.008, 15.999, 14.007};

SpeciesRecord species_number(uint64_t i) {
  SpeciesRecord species{};
  char name[NAME_LENGTH + 1];
  std::snprintf(name, sizeof name, "S%012llu(G)", static_cast<unsigned long long>(i));
  std::memset(species.name, ' ', NAME_LENGTH);
  std::memcpy(species.name, name, std::strlen(name));
  species.table_code = static_cast<int16_t>(1 + i % 32767);
  const int m = 1 + static_cast<int>(i % 4);
  double weight = 0.0;
  std::memset(species.symbols, ' ', sizeof species.symbols);
  for (int k = 0; k < m; ++k) {
    const float moles = static_cast<float>(1 + (i / 7 + k) % 5);
    std::memcpy(species.symbols[k], SYMBOLS[k], std::strlen(SYMBOLS[k]));
    species.moles[k] = moles;
    weight += WEIGHTS[k] * moles;
  }
  species.element_count = static_cast<int16_t>(m);
  species.molecular_weight = static_cast<float>(weight);
  species.heat_of_formation = -static_cast<float>(i % 1000);
  return species;
}

uint64_t species_for(double size_gib) {
  // Four shapes of 51, 57, 63 and 69 bytes, one after the other: 60 on average.
  return static_cast<uint64_t>(size_gib * 1024.0 * 1024.0 * 1024.0 / 60.0);
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

int write_csv(const char* path, uint64_t count) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 1;
  std::fprintf(file,
               "name,table_code,molecular_weight,heat_of_formation,element_1,moles_1,element_2,"
               "moles_2,element_3,moles_3,element_4,moles_4,element_5,moles_5,element_6,moles_6,"
               "element_7,moles_7,element_8,moles_8,element_9,moles_9,element_10,moles_10\n");
  // Every species once, in the order of a step coprime with the count.
  const uint64_t step = 1000003;
  if (count % step == 0) ++count;
  for (uint64_t j = 0; j < count; ++j) {
    const SpeciesRecord s = species_number((j * step) % count);
    std::string line(s.name, 16);
    line += "," + std::to_string(s.table_code) + "," + number(s.molecular_weight) + "," +
            number(s.heat_of_formation);
    for (int k = 0; k < s.element_count; ++k) {
      line += ",";
      line += s.symbols[k][0];
      line += "," + number(s.moles[k]);
    }
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}

int write_data(const char* path, uint64_t count) {
  DataFileStream stream;
  if (!open_data_file_stream(stream, path)) return 1;
  for (uint64_t i = 0; i < count; ++i) {
    if (!write_species(stream, species_number(i))) return 1;
  }
  return close_data_file_stream(stream) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "data") != 0 && std::strcmp(argv[1], "csv") != 0)) {
    std::fprintf(stderr, "usage: tool_file_run data|csv FILE SIZE_GIB\n");
    return 2;
  }
  const uint64_t count = species_for(std::atof(argv[3]));
  const int status = argv[1][0] == 'd' ? write_data(argv[2], count) : write_csv(argv[2], count);
  if (status != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %llu species\n", argv[2], static_cast<unsigned long long>(count));
  return 0;
}
