// Writes species data files in the framed record format the reader takes: the
// header byte, each record in canonical blocks (128-byte blocks marked 129 while more
// data follows, then a last block of 0 to 128 bytes marked with its length), and the
// end mark. Used by the data tool and by test fixtures; not by the program itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/data.h"

namespace specx {

// One species as the data file holds it (symbols upper case, blank-padded).
struct SpeciesRecord {
  char name[NAME_LENGTH];
  int16_t table_code;
  float molecular_weight;
  float heat_of_formation;
  int16_t element_count;
  char symbols[MAX_ELEMENTS][SYMBOL_LENGTH];
  float moles[MAX_ELEMENTS];
};

// Fills a record from readable values: the name is blank-padded (cut at 29), each
// symbol blank-padded; at most MAX_ELEMENTS pairs are taken.
SpeciesRecord make_species(const std::string& name, int16_t table_code, float molecular_weight,
                           float heat_of_formation,
                           const std::vector<std::pair<std::string, float>>& elements);

// A number as the tool writes it: the shortest text that reads back as the same float.
std::string float_text(float value);
// A symbol without its blank padding ("C", "AL").
std::string symbol_text(const char* symbol);

// One record in canonical blocks.
void append_framed_record(std::string& out, const void* data, size_t length);
// The two records of one species.
void append_species_entry(std::string& out, const SpeciesRecord& species);
// A whole file: header byte, the species in the order given, end mark.
std::string data_file_bytes(const std::vector<SpeciesRecord>& species);

// ---- What a data file may hold ------------------------------------------------------
// The rules every species must follow for the program to handle it as it is meant:
// applied by the data tool to every file it writes and to the files it imports and
// checks. The writing functions here write whatever they are given (test fixtures build
// damaged files with them).

// The faults of one species on its own, each a short text ("element O given twice"),
// in the order of the record's fields; none: the species may stand in a data file.
std::vector<std::string> species_faults(const SpeciesRecord& species);
// The same question without the texts, for the usual case: true when there is no fault.
bool species_sound(const SpeciesRecord& species);
// species_sound for a species' records where they lie in a buffer: the first record's
// data (name, code, weight, heat) and the second record's pairs (after m).
bool species_bytes_sound(const uint8_t* header, int16_t element_count, const uint8_t* pairs);

// The table codes met so far in one file: a code must not stand twice.
struct TableCodesSeen {
  uint64_t bits[65536 / 64] = {};
  // False when the code was met before; marks it met.
  bool add(int16_t code) {
    const uint16_t index = static_cast<uint16_t>(code);
    const uint64_t bit = uint64_t{1} << (index % 64);
    const bool first = (bits[index / 64] & bit) == 0;
    bits[index / 64] |= bit;
    return first;
  }
};

// A data file written species by species, for files too large to hold in memory.
struct DataFileStream {
  std::FILE* file = nullptr;
  std::string pending;   // bytes not yet written
};
bool open_data_file_stream(DataFileStream& stream, const std::string& path);  // writes the header
bool write_species(DataFileStream& stream, const SpeciesRecord& species);
bool close_data_file_stream(DataFileStream& stream);  // writes the end mark; false on any failure

}  // namespace specx
