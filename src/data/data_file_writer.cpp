// Writes species data files in canonical blocks, for the data tool and test fixtures.
#include "data/data_file_writer.h"


#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace specx {
namespace {

// The limit is tested after a whole entry has been appended, so the pending bytes can pass it by
// up to one entry.
constexpr size_t STREAM_FLUSH_BYTES = 1 << 20;

// Low byte first whatever the host's byte order. The value goes through uint16_t so that negative
// numbers split cleanly: -2 is 0xFFFE and is stored as FE FF.
void put_int16(char* at, int16_t value) {
  uint16_t bits = static_cast<uint16_t>(value);
  at[0] = static_cast<char>(bits & 0xFF);
  at[1] = static_cast<char>(bits >> 8);
}

// The float's bit pattern, low byte first: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void put_float(char* at, float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Text longer than the field is cut without notice, and no terminating null is written. "H" in a
// width of 2 becomes H and a blank.
void blank_padded(char* out, size_t width, const std::string& text) {
  std::memset(out, ' ', width);
  std::memcpy(out, text.data(), std::min(width, text.size()));
}

// The pending bytes are dropped even after a short write, so nothing is written twice; the false
// result tells the caller that the file is incomplete. An open stream with nothing pending counts
// as success.
bool flush(DataFileStream& stream) {
  if (stream.file == nullptr) return false;
  if (stream.pending.empty()) return true;
  size_t written = std::fwrite(stream.pending.data(), 1, stream.pending.size(), stream.file);
  bool whole = written == stream.pending.size();
  stream.pending.clear();
  return whole;
}

// A blank is allowed only in second place, for one-letter symbols: "H " and "FE" pass, " H" and
// "Fe" do not.
bool upper_case_symbol(const char* symbol) {
  return symbol[0] >= 'A' && symbol[0] <= 'Z' &&
         ((symbol[1] >= 'A' && symbol[1] <= 'Z') || symbol[1] == ' ');
}

// The usual case, without a message made: whether the species breaks no rule.
// The name eight bytes at a time: bytes below 32 or 127 (a control byte), and whether
// all are blanks. The last word, bytes 21 to 28, overlaps the one before it, which
// changes neither answer; each word is loaded straight from the name.
bool sound_name(const char* name) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  constexpr uint64_t HIGHS = 0x8080808080808080ull;
  uint64_t control = 0;
  uint64_t not_blank = 0;
  for (int at : {0, 8, 16, NAME_LENGTH - 8}) {
    uint64_t word;
    std::memcpy(&word, name + at, 8);
    // Taking 32 from a byte below 32 borrows and sets its high bit; ~word keeps bytes of 128 and
    // above from counting. The borrow can also flag the byte above, as with 0x20 above 0x1F, but
    // only where a real hit lies below it, so the zero or nonzero answer stays exact.
    control |= (word - ONES * 32) & ~word & HIGHS;           // a byte below 32
    // The exclusive or turns a byte of 127 into 0, and the next line finds zero bytes by the same
    // borrow.
    const uint64_t del = word ^ (ONES * 127);
    control |= (del - ONES) & ~del & HIGHS;                  // a byte 127
    not_blank |= word ^ (ONES * ' ');
  }
  return control == 0 && not_blank != 0;
}

}  // namespace

// Gives the shortest text that reads back as the same float, such as 0.1 for 0.1f. to_chars writes
// no terminating null, hence the string is built up to result.ptr; 32 characters hold any float in
// this form.
std::string float_text(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string symbol_text(const char* symbol) {
  return symbol[1] == ' ' ? std::string(symbol, 1) : std::string(symbol, 2);
}

// The rules here, in species_bytes_sound and in species_faults must change together.
// species_faults asks this function first, so a fault known only there would go unreported, and
// one known only here would give an empty list for an unsound species.
bool species_sound(const SpeciesRecord& species) {
  const int count = species.element_count;
  if (!sound_name(species.name)) return false;
  // The count is checked before the loop because it bounds the indexing of symbols and moles.
  if (species.table_code == 0 || !std::isfinite(species.molecular_weight) ||
      !(species.molecular_weight > 0.0f) || !std::isfinite(species.heat_of_formation) ||
      count < 1 || count > MAX_ELEMENTS) {
    return false;
  }
  for (int k = 0; k < count; ++k) {
    if (!upper_case_symbol(species.symbols[k]) || !std::isfinite(species.moles[k]) ||
        species.moles[k] == 0.0f) {
      return false;
    }
    for (int earlier = 0; earlier < k; ++earlier) {
      if (std::memcmp(species.symbols[earlier], species.symbols[k], SYMBOL_LENGTH) == 0) {
        return false;
      }
    }
  }
  return true;
}

// Applies species_sound's rules to record bytes where they lie: header points at the first
// record's data, pairs just past m in the second. The pairs are not read until the count is known
// to be 1 to MAX_ELEMENTS, and the caller must have that many readable.
bool species_bytes_sound(const uint8_t* header, int16_t element_count, const uint8_t* pairs) {
  const int count = element_count;
  if (!sound_name(reinterpret_cast<const char*>(header))) return false;
  const int16_t table_code = int16_at(header + TABLE_CODE_OFFSET);
  const float molecular_weight = float_at(header + MOLECULAR_WEIGHT_OFFSET);
  const float heat_of_formation = float_at(header + HEAT_OF_FORMATION_OFFSET);
  if (table_code == 0 || !std::isfinite(molecular_weight) || !(molecular_weight > 0.0f) ||
      !std::isfinite(heat_of_formation) || count < 1 || count > MAX_ELEMENTS) {
    return false;
  }
  // Every pair's faults gathered without a branch: the compositions differ from one
  // species to the next, and branches on them would fail to be predicted.
  // A symbol given twice is looked for by a bit of each symbol's letters in one word:
  // only where two symbols share a bit are they compared.
  constexpr uint32_t EXPONENT = 0x7F800000u;
  uint32_t faulty = 0;
  uint64_t letters_seen = 0;
  bool shared = false;
  for (int k = 0; k < count; ++k) {
    const uint8_t* pair = pairs + COMPOSITION_PAIR_BYTES * k;
    const unsigned first = pair[0];
    const unsigned second = pair[1];
    // Unsigned subtraction lets one comparison test both ends: 'Z' gives 25 and passes, '[' gives
    // 26, and '@' wraps round to a huge number.
    faulty |= static_cast<uint32_t>(first - 'A' > 25u);
    faulty |= static_cast<uint32_t>(second - 'A' > 25u) & static_cast<uint32_t>(second != ' ');
    const uint32_t moles = uint32_at(pair + SYMBOL_LENGTH);
    faulty |= static_cast<uint32_t>((moles & EXPONENT) == EXPONENT);   // not finite
    faulty |= static_cast<uint32_t>((moles << 1) == 0);                 // 0 or -0
    // Equal symbols set the same bit, so a repeat cannot be missed. Different ones may share a bit
    // too: AH gives 65 * 7 + 72 = 527 and BA gives 66 * 7 + 65 = 527, both bit 15.
    const uint64_t bit = uint64_t{1} << ((first * 7 + second) & 63);
    shared = shared || (letters_seen & bit) != 0;
    letters_seen |= bit;
  }
  if (faulty != 0) return false;
  // A shared bit is only a suspicion, so the symbols themselves are compared before the species is
  // refused.
  if (shared) [[unlikely]] {
    for (int k = 1; k < count; ++k) {
      const uint8_t* pair = pairs + COMPOSITION_PAIR_BYTES * k;
      for (int earlier = 0; earlier < k; ++earlier) {
        const uint8_t* earlier_pair = pairs + COMPOSITION_PAIR_BYTES * earlier;
        if (std::memcmp(earlier_pair, pair, SYMBOL_LENGTH) == 0) {
          return false;
        }
      }
    }
  }
  return true;
}

std::vector<std::string> species_faults(const SpeciesRecord& species) {
  std::vector<std::string> faults;
  // Sound species leave here without any text being built; the checks below only put names to the
  // faults.
  if (species_sound(species)) return faults;
  bool blank = true;
  for (int i = 0; i < NAME_LENGTH; ++i) {
    const auto byte = static_cast<unsigned char>(species.name[i]);
    if (byte != ' ') blank = false;
    if (byte < 32 || byte == 127) {
      // The console acts on such bytes (bell, backspace, line ends) and scrambles the list.
      char text[64];
      std::snprintf(text, sizeof text, "name holds the control byte 0x%02X", byte);
      faults.push_back(text);
    }
  }
  if (blank) faults.push_back("blank name");
  if (species.table_code == 0) {
    faults.push_back("table code 0 (the program would drop it as eliminated)");
  }
  // Infinity and NaN are caught first, so the second branch sees finite values only.
  if (!std::isfinite(species.molecular_weight)) {
    faults.push_back("molecular weight " + float_text(species.molecular_weight) +
                     " is out of range");
  } else if (species.molecular_weight <= 0.0f) {
    faults.push_back("molecular weight " + float_text(species.molecular_weight) +
                     " is not above 0");
  }
  if (!std::isfinite(species.heat_of_formation)) {
    faults.push_back("heat of formation " + float_text(species.heat_of_formation) +
                     " is out of range");
  }
  const int count = species.element_count;
  if (count < 0) {
    faults.push_back("element count " + std::to_string(count) + " is negative");
  } else if (count == 0) {
    faults.push_back("no elements (no search finds it)");
  } else if (count > MAX_ELEMENTS) {
    faults.push_back(std::to_string(count) + " elements, more than " +
                     std::to_string(MAX_ELEMENTS));
  }
  // A negative count skips the loop, and a count that is too large still has its first
  // MAX_ELEMENTS places examined, without reading past the arrays.
  for (int k = 0; k < count && k < MAX_ELEMENTS; ++k) {
    const char* symbol = species.symbols[k];
    auto place = [k] { return "element " + std::to_string(k + 1); };
    if (!upper_case_symbol(symbol)) {
      faults.push_back(place() + " symbol \"" + std::string(symbol, SYMBOL_LENGTH) +
                       "\" is not upper case and blank-padded");
    }
    const float moles = species.moles[k];
    if (!std::isfinite(moles)) {
      faults.push_back(place() + " (" + symbol_text(symbol) + ") moles " + float_text(moles) +
                       " is out of range");
    } else if (moles == 0.0f) {
      faults.push_back(place() + " (" + symbol_text(symbol) + ") has 0 moles");
    }
    for (int earlier = 0; earlier < k; ++earlier) {
      if (std::memcmp(species.symbols[earlier], symbol, SYMBOL_LENGTH) == 0) {
        // Mode B would count the places, not the elements, and leave the species out.
        faults.push_back(place() + " (" + symbol_text(symbol) + ") given before, as element " +
                         std::to_string(earlier + 1));
        // Only the first match is named: for H, O, H, H both elements 3 and 4 are reported as
        // given before, as element 1.
        break;
      }
    }
  }
  return faults;
}

// Checks nothing: a long name or symbol is cut, and elements past MAX_ELEMENTS are dropped, with
// element_count set to the number kept. Whether the result is sound is for species_sound to tell.
SpeciesRecord make_species(const std::string& name, int16_t table_code, float molecular_weight,
                           float heat_of_formation,
                           const std::vector<std::pair<std::string, float>>& elements) {
  SpeciesRecord species{};
  blank_padded(species.name, NAME_LENGTH, name);
  species.table_code = table_code;
  species.molecular_weight = molecular_weight;
  species.heat_of_formation = heat_of_formation;
  size_t taken = std::min(elements.size(), static_cast<size_t>(MAX_ELEMENTS));
  species.element_count = static_cast<int16_t>(taken);
  // Places without an element hold blanks and 0 moles, not the null bytes left by the
  // initialisation above.
  for (int k = 0; k < MAX_ELEMENTS; ++k) {
    std::memset(species.symbols[k], ' ', SYMBOL_LENGTH);
    species.moles[k] = 0.0f;
  }
  for (size_t k = 0; k < taken; ++k) {
    blank_padded(species.symbols[k], SYMBOL_LENGTH, elements[k].first);
    species.moles[k] = elements[k].second;
  }
  return species;
}

// Each block carries the same mark before and after its data, which the reader compares. A record
// of BLOCK_DATA_BYTES + 5 bytes becomes one full continued block and a last block marked 5; one of
// exactly BLOCK_DATA_BYTES is a single last block, since the loop needs more than that. An empty
// record is two zero bytes.
void append_framed_record(std::string& out, const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  // Full blocks marked continued while more than one block's worth remains.
  while (length > static_cast<size_t>(BLOCK_DATA_BYTES)) {
    out.push_back(static_cast<char>(CONTINUED_BLOCK));
    out.append(bytes, BLOCK_DATA_BYTES);
    out.push_back(static_cast<char>(CONTINUED_BLOCK));
    bytes += BLOCK_DATA_BYTES;
    length -= BLOCK_DATA_BYTES;
  }
  out.push_back(static_cast<char>(length));
  out.append(bytes, length);
  out.push_back(static_cast<char>(length));
}

// Fields are placed one by one at their offsets, so neither the struct's padding nor the host's
// byte order reaches the file. The species is written as it stands, sound or not.
void append_species_entry(std::string& out, const SpeciesRecord& species) {
  char header[SPECIES_HEADER_BYTES];
  std::memcpy(header, species.name, NAME_LENGTH);
  put_int16(header + TABLE_CODE_OFFSET, species.table_code);
  put_float(header + MOLECULAR_WEIGHT_OFFSET, species.molecular_weight);
  put_float(header + HEAT_OF_FORMATION_OFFSET, species.heat_of_formation);
  append_framed_record(out, header, sizeof header);

  // m as given (a fixture may state a count the pairs do not back), then the pairs the
  // record holds.
  int pairs = std::clamp<int>(species.element_count, 0, MAX_ELEMENTS);
  char composition[2 + COMPOSITION_PAIR_BYTES * MAX_ELEMENTS];
  put_int16(composition, species.element_count);
  for (int k = 0; k < pairs; ++k) {
    char* pair = composition + 2 + COMPOSITION_PAIR_BYTES * k;
    std::memcpy(pair, species.symbols[k], SYMBOL_LENGTH);
    put_float(pair + SYMBOL_LENGTH, species.moles[k]);
  }
  // Only the filled part is framed. With a stated count of -1 that is the two bytes of m alone;
  // with one above MAX_ELEMENTS, m keeps the larger number while MAX_ELEMENTS pairs follow.
  append_framed_record(out, composition, 2 + COMPOSITION_PAIR_BYTES * pairs);
}

// Builds in memory the same bytes that opening, writing and closing a stream put in a file. An
// empty list gives just the header byte and the end mark.
std::string data_file_bytes(const std::vector<SpeciesRecord>& species) {
  std::string out;
  out.push_back(static_cast<char>(HEADER_BYTE));
  for (const SpeciesRecord& one : species) append_species_entry(out, one);
  out.push_back(static_cast<char>(END_MARK));
  return out;
}

// An existing file at the path is emptied. Binary mode matters: in text mode some platforms would
// expand each 0x0A byte and shift everything after it. The header byte only waits in pending here,
// so success says nothing yet about writing.
bool open_data_file_stream(DataFileStream& stream, const std::string& path) {
  stream.pending.clear();
  stream.file = std::fopen(path.c_str(), "wb");
  if (stream.file == nullptr) return false;
  stream.pending.push_back(static_cast<char>(HEADER_BYTE));
  return true;
}

// True may mean only that the entry is pending; a write error can appear at a later call or at the
// close, so the result of close_data_file_stream must be checked too.
bool write_species(DataFileStream& stream, const SpeciesRecord& species) {
  if (stream.file == nullptr) return false;
  append_species_entry(stream.pending, species);
  if (stream.pending.size() >= STREAM_FLUSH_BYTES) return flush(stream);
  return true;
}

// Must end every stream that was opened, since the end mark and the last pending bytes are written
// only here. A second call finds no file and returns false.
bool close_data_file_stream(DataFileStream& stream) {
  if (stream.file == nullptr) return false;
  stream.pending.push_back(static_cast<char>(END_MARK));
  bool whole = flush(stream);
  // The earlier result stands on the right of && here and below, so both calls run even after a
  // failure and the file is closed regardless. fclose also writes out what the library still
  // buffers, so a full disk may show only there.
  whole = std::ferror(stream.file) == 0 && whole;
  whole = std::fclose(stream.file) == 0 && whole;
  stream.file = nullptr;
  return whole;
}

}  // namespace specx
