// Inside the data module: the reader's state and its fast path, shared by the reader's
// operations and the search, so that the search's loop takes whole records straight
// from the buffer without a call per record.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "data/data.h"
#include "pc/pc.h"

namespace specx::data_file {

static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);

using specx::COMPOSITION_PAIR_BYTES;   // data.h's, under the reader's name as well
constexpr int COMPOSITION_MAX_BYTES = 2 + COMPOSITION_PAIR_BYTES * MAX_ELEMENTS;

// Bytes after a piece that a read never fills: the search compares all ten pair places
// of a second record at once, and those of a record at the piece's end reach past it.
constexpr int BUFFER_SLACK_BYTES = 64;
// A mappable file is mapped a window at a time. The program maps the whole file in one
// window (the fastest: a search then keeps pace with reading the file); the data tool
// maps it in windows of MAPPING_WINDOW_BYTES, so that its memory, which counts mapped
// pages, stays small whatever the file's size. Each window reaches MAPPING_TAIL_BYTES
// past its piece, and the file's last bytes are copied into the buffer and read from
// there, so that no read reaches past a mapping.
constexpr int64_t MAPPING_WINDOW_BYTES = int64_t{4} << 20;
constexpr int64_t WHOLE_FILE_WINDOW_BYTES = int64_t{1} << 62;
constexpr int MAPPING_TAIL_BYTES = 4096;
static_assert(MAPPING_TAIL_BYTES >= BUFFER_SLACK_BYTES &&
              MAPPING_TAIL_BYTES <= DATA_READ_BUFFER_BYTES);

// The file is read in pieces: where it can be mapped, a window's piece of the file as it
// was when the scan began; otherwise, and after that, pieces read into the buffer.
struct Reader {
  uint8_t buffer[DATA_READ_BUFFER_BYTES + BUFFER_SLACK_BYTES];  // the last piece read
  const uint8_t* piece = buffer; // the piece being taken: the buffer or the mapping
  int64_t length = 0;            // bytes of the piece
  int64_t next = 0;              // the next byte of the piece to take
  DosMapping mapping;            // the window of the file being taken
  int64_t mapped_length = 0;     // the file's length at the scan's start, where mappable
  int64_t mapping_handed = 0;    // bytes of the file given out as mapped pieces
  int64_t window_bytes = WHOLE_FILE_WINDOW_BYTES;   // the most a piece of it holds
  bool header_pending = false;   // the next read begins with the header byte
  int block_mark = 0;            // the current block's opening length byte
  int block_left = 0;            // its data bytes not yet taken
};

extern Reader reader;

// Stops the program: the read of the data file failed.
[[noreturn]] void fail(IoFailure failure);

// The record by record paths, for whatever the fast path does not take: the header
// byte, records over several blocks or across the buffer's end, the end of the file.
// Each fills a whole first record (false at the end of the file) or second record.
bool read_header_record(uint8_t* record);
void read_composition_record(int16_t& element_count, uint8_t* record);

// Two element symbols are equal when both bytes are.
inline bool same_symbol(const char* first, const char* second) {
  return first[0] == second[0] && first[1] == second[1];
}

inline uint16_t symbol_bits(const void* symbol) {
  uint16_t bits;
  std::memcpy(&bits, symbol, sizeof bits);
  return bits;
}

// Which of the first PLACES pair places starting at `pairs` hold `symbol`: bit k - 1
// for place k. They are compared without a branch; the caller keeps the bits of places
// 1..m. `pairs` must have PLACES pair places of readable bytes behind it.
template <int PLACES>
inline uint32_t places_holding(const uint8_t* pairs, const char* symbol) {
  const uint16_t wanted = symbol_bits(symbol);
  uint32_t places = 0;
#pragma GCC unroll 10
  for (int k = 0; k < PLACES; ++k) {
    places |= static_cast<uint32_t>(symbol_bits(pairs + COMPOSITION_PAIR_BYTES * k) == wanted)
              << k;
  }
  return places;
}

// A cursor over the records in the buffer. The search's loop holds it in registers,
// so that finding the next record is a chain of a few instructions; it is handed back
// to the reader (leave_cursor) before any other read. While the header byte is still
// to be read it is empty, which sends the first read the record by record way.
struct Cursor {
  const uint8_t* at;
  const uint8_t* end;
};

inline Cursor cursor_at_reader() {
  const uint8_t* at = reader.piece + reader.next;
  return {at, reader.header_pending ? at : reader.piece + reader.length};
}

inline void leave_cursor(const Cursor& cursor) {
  reader.next = cursor.at - reader.piece;
}

// The common case: the next record is a single last block lying whole in the buffer.
// Then its data is used where it lies and the cursor moves past it at once.
inline const uint8_t* whole_record(Cursor& cursor, int& length) {
  if (cursor.end - cursor.at < 2) return nullptr;
  int mark = cursor.at[0];
  if (mark > BLOCK_DATA_BYTES || mark + 2 > cursor.end - cursor.at) return nullptr;
  if (cursor.at[mark + 1] != mark) fail(FAILURE_DAMAGED_FRAME);
  const uint8_t* data = cursor.at + 1;
  cursor.at += mark + 2;
  length = mark;
  return data;
}

// m, checked against the reader's room for pairs; the number of pairs to take.
inline int pair_count(int16_t element_count) {
  if (element_count > MAX_ELEMENTS) fail(FAILURE_TOO_MANY_ELEMENTS);
  return element_count > 0 ? element_count : 0;
}

inline IoStatus read_header(Cursor& cursor, char* name, int16_t& table_code,
                            float& molecular_weight, float& heat_of_formation) {
  int length = 0;
  const uint8_t* data = whole_record(cursor, length);
  uint8_t record[SPECIES_HEADER_BYTES];
  if (data != nullptr) {
    if (length < SPECIES_HEADER_BYTES) fail(FAILURE_SHORT_RECORD);
  } else {
    leave_cursor(cursor);
    bool read = read_header_record(record);
    cursor = cursor_at_reader();
    if (!read) return IO_END;
    data = record;
  }
  table_code = int16_at(data + TABLE_CODE_OFFSET);
  molecular_weight = float_at(data + MOLECULAR_WEIGHT_OFFSET);
  heat_of_formation = float_at(data + HEAT_OF_FORMATION_OFFSET);
  std::memcpy(name, data, NAME_LENGTH);
  return IO_OK;
}

// The second record: m, and its pairs where they lie (each a symbol and its moles,
// COMPOSITION_PAIR_BYTES apart), in the buffer or, for a record the fast path does not
// take, in `record_space` (COMPOSITION_MAX_BYTES). Either way MAX_ELEMENTS pair places
// are readable behind the pointer.
inline const uint8_t* read_composition_pairs(Cursor& cursor, int16_t& element_count,
                                             uint8_t* record_space) {
  // m comes before the block's closing length byte, and the record by record way stops
  // at it: too many elements are reported as such wherever the record lies.
  if (cursor.end - cursor.at >= 3 && cursor.at[0] >= 2 && cursor.at[0] <= BLOCK_DATA_BYTES) {
    pair_count(int16_at(cursor.at + 1));
  }
  int length = 0;
  const uint8_t* data = whole_record(cursor, length);
  if (data != nullptr) {
    if (length < 2) fail(FAILURE_SHORT_RECORD);
    element_count = int16_at(data);
    if (length < 2 + COMPOSITION_PAIR_BYTES * pair_count(element_count)) {
      fail(FAILURE_SHORT_RECORD);
    }
  } else {
    leave_cursor(cursor);
    read_composition_record(element_count, record_space);
    cursor = cursor_at_reader();
    data = record_space;
  }
  return data + 2;
}

// The usual species takes one step: a first record of SPECIES_HEADER_BYTES and a second
// record of exactly m pairs, m = 0 to FAST_ELEMENTS, each a single block, lying whole in
// the buffer (canonical files hold nothing else). The first record's length is guessed
// rather than read, so the second record's place is known at once and the step to the
// next species waits on one load only. Anything else (other lengths, several blocks, the
// buffer's end, any damage) is left to the record by record reads, with the cursor where
// it was.
constexpr int FAST_ELEMENTS = 6;
constexpr int HEADER_RECORD_BYTES = 1 + SPECIES_HEADER_BYTES + 1;
// From a species' first length byte: the longest species the step takes.
constexpr int SPECIES_FAST_SPAN =
    HEADER_RECORD_BYTES + 1 + 2 + COMPOSITION_PAIR_BYTES * FAST_ELEMENTS + 1;

// The four bytes from a usual species' first closing length byte: that byte, the second
// record's length byte, and m (little-endian), for m = 0 to FAST_ELEMENTS.
constexpr auto USUAL_MIDDLES = [] {
  struct {
    uint32_t bytes[FAST_ELEMENTS + 1];
  } table{};
  for (uint32_t m = 0; m <= FAST_ELEMENTS; ++m) {
    table.bytes[m] = SPECIES_HEADER_BYTES | (2 + COMPOSITION_PAIR_BYTES * m) << 8 | m << 16;
  }
  return table;
}();

// Where the step may start: SPECIES_FAST_SPAN bytes before the cursor's end (at its
// start when the cursor holds fewer).
inline const uint8_t* fast_limit(const Cursor& cursor) {
  return cursor.end - cursor.at > SPECIES_FAST_SPAN ? cursor.end - SPECIES_FAST_SPAN : cursor.at;
}

// The species whose first length byte is at `at`, below `limit` (fast_limit): its first
// record's data, its pairs (after m) and m; the result is the next species' first length
// byte, or null when the species is not of the usual shape.
inline const uint8_t* whole_species(const uint8_t* at, const uint8_t* limit,
                                    const uint8_t*& header, const uint8_t*& pairs,
                                    unsigned& element_count) {
  if (at >= limit) return nullptr;
  const uint32_t middle = uint32_at(at + HEADER_RECORD_BYTES - 1);
  const uint32_t count = middle >> 16;
  if (at[0] != SPECIES_HEADER_BYTES || count > FAST_ELEMENTS ||
      middle != USUAL_MIDDLES.bytes[count]) {
    return nullptr;
  }
  // The second record's length byte once more, on its own: the step waits on it alone.
  const unsigned mark = at[HEADER_RECORD_BYTES];
  const uint8_t* composition = at + HEADER_RECORD_BYTES + 1;   // its data
  if (composition[mark] != mark) return nullptr;
  header = at + 1;
  pairs = composition + 2;
  element_count = count;
  return composition + mark + 1;
}

inline const char* pair_symbol(const uint8_t* pair) { return reinterpret_cast<const char*>(pair); }
inline float pair_moles(const uint8_t* pair) { return float_at(pair + SYMBOL_LENGTH); }

}  // namespace specx::data_file
