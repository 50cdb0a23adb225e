// Builders for data files in tests: framed records made by code, byte by byte where a
// test needs a broken or unusual frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/data.h"
#include "data/data_file_writer.h"
#include "session.h"

namespace specx::testing {

inline std::string byte_string(std::initializer_list<int> bytes) {
  std::string out;
  for (int byte : bytes) out.push_back(static_cast<char>(byte));
  return out;
}

inline const std::string HEADER = byte_string({HEADER_BYTE});
inline const std::string END = byte_string({END_MARK});

// One record in canonical blocks.
inline std::string framed(const std::string& data) {
  std::string out;
  append_framed_record(out, data.data(), data.size());
  return out;
}

// One block exactly as given: length byte, data, closing byte.
inline std::string block(int mark, const std::string& data, int closing = -1) {
  return byte_string({mark}) + data + byte_string({closing < 0 ? mark : closing});
}

inline void put_int16(std::string& out, int16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF));
}

inline void put_float(std::string& out, float value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.append(bytes, 4);
}

inline std::string padded(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// The data of a first record: name, code, weight, heat, then `extra` more bytes.
inline std::string header_data(const std::string& name, int16_t code = 1, float weight = 1.0f,
                               float heat = 0.0f, size_t extra = 0) {
  std::string out = padded(name, NAME_LENGTH);
  put_int16(out, code);
  put_float(out, weight);
  put_float(out, heat);
  out.append(extra, '\xEE');
  return out;
}

using Elements = std::vector<std::pair<std::string, float>>;

// The data of a second record: m (as given), the pairs, then `extra` more bytes.
inline std::string composition_data(const Elements& elements, int m = -1000, size_t extra = 0) {
  std::string out;
  put_int16(out, static_cast<int16_t>(m == -1000 ? static_cast<int>(elements.size()) : m));
  for (const auto& [symbol, moles] : elements) {
    out += padded(symbol, SYMBOL_LENGTH);
    put_float(out, moles);
  }
  out.append(extra, '\xDD');
  return out;
}

// Both records of one species in canonical blocks.
inline std::string species_entry(const std::string& name, const Elements& elements,
                                 int16_t code = 1, float weight = 1.0f, float heat = 0.0f) {
  return framed(header_data(name, code, weight, heat)) + framed(composition_data(elements));
}

inline std::string data_file(const std::string& records, bool end_mark = true) {
  return HEADER + records + (end_mark ? END : "");
}

// What the reader gave for one species.
struct ReadSpecies {
  std::string name;
  int16_t table_code = 0;
  float molecular_weight = 0;
  float heat_of_formation = 0;
  int16_t element_count = 0;
  Elements elements;
};

// Reads species until the end of the file, as the search does.
inline std::vector<ReadSpecies> read_all_species() {
  std::vector<ReadSpecies> all;
  for (;;) {
    ReadSpecies species;
    char name[NAME_LENGTH];
    if (read_species_header(name, species.table_code, species.molecular_weight,
                            species.heat_of_formation) == IO_END) {
      return all;
    }
    species.name.assign(name, NAME_LENGTH);
    char symbols[MAX_ELEMENTS + 1][SYMBOL_LENGTH];
    float moles[MAX_ELEMENTS + 1];
    read_species_composition(species.element_count, symbols, moles);
    for (int k = 1; k <= species.element_count; ++k) {
      species.elements.emplace_back(std::string(symbols[k], SYMBOL_LENGTH), moles[k]);
    }
    all.push_back(species);
  }
}

// A run of the program's reads over `bytes` as SPECX.DAT in a fresh directory.
struct DataFileSession {
  ScratchDirectory directory;
  explicit DataFileSession(const std::string& bytes) {
    start_session();
    write_file(DATA_FILE_NAME, bytes);
  }
  DataFileSession() { start_session(); }   // no data file: the open creates it
};

// The report of a failed read of the data file.
inline void expect_read_failure(int status, IoFailure failure) {
  EXPECT_EQ(status, 1);
  std::string report = end_stderr();
  EXPECT_NE(report.find(": READ("), std::string::npos) << report;
  EXPECT_NE(report.find("SPECX.DAT"), std::string::npos) << report;
  EXPECT_NE(report.find("F" + std::to_string(6000 + failure)), std::string::npos) << report;
  EXPECT_NE(report.find(failure_text(failure)), std::string::npos) << report;
}

}  // namespace specx::testing
