#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "specx-dat/commands/commands.h"
#include "specx-dat/files/data_files.h"
#include "specx-dat/files/ordered_chunks.h"
#include "specx-dat/files/text_output.h"
#include "specx-dat/search/query_filters.h"
#include "specx-dat/text/species_names.h"
#include "specx-dat/thermo/species_tables.h"

namespace specx {
namespace {

const char TABLE_HELP[] =
    "usage: specx-dat table FILE (NAME|CODE ... | --list LIST | --elements LIST --mode A|B\n"
    "                       [--sort KEY] [--reverse]) --source DB [--temperatures LIST]\n"
    "                       [--format text|csv|json] [-o OUT]\n"
    "\n"
    "Writes each chosen species' page of thermodynamic tables, computed from its entries\n"
    "in DB, the NASA 9-coefficient database FILE was imported from: per mole at 1 bar,\n"
    "T (K); Cp, S, -[G-H(298.15 K)]/T (J/(K mol)); H-H(298.15 K), dfH, dfG (kJ/mol);\n"
    "log10 Kf. Formation properties are from the elements in the reference states DB\n"
    "marks (\"Ref-Elm\"), and the electron for ions. A temperature outside the species'\n"
    "ranges gives a row that says so (no extrapolation), except 298.15 K where the\n"
    "lowest range begins by 300 K. At a reference element's change of phase the\n"
    "temperature has two rows, the lower phase first, marked with the phase used.\n"
    "\n"
    "The species:\n"
    "  NAME|CODE ...     species of FILE by name (as typed, then in upper case) or code\n"
    "  --list LIST       a file that specx exported (table or SOLGASMIX layout)\n"
    "  --elements LIST --mode A|B [--sort KEY] [--reverse]\n"
    "                    specx's search and sort, as query runs them\n"
    "\n"
    "options:\n"
    "  --source DB           the database (required)\n"
    "  --temperatures LIST   temperatures and FROM:TO:STEP ranges, e.g.\n"
    "                        298.15,500:3000:250 (default: 200, 250, 298.15, 300, 350,\n"
    "                        400, 450, 500, then every 100 K to the last range's end,\n"
    "                        within the species' ranges, with its reference elements'\n"
    "                        changes of phase)\n"
    "  --format FORMAT       text (a page per species, the published tables' decimals;\n"
    "                        the default), csv or json (full precision)\n"
    "  -o, --output OUT      the file to write (default: standard output); replaced only\n"
    "                        once complete, never one of the inputs\n"
    "  -h, --help            this text\n";

constexpr size_t WRITE_BYTES = 1 << 18;
constexpr off_t DISK_WRITE_BYTES = 1 << 20;

// The output, written as it is made: standard output through `out`, a file under a
// temporary name that it takes once complete. The chunks of pages are written to the
// file a quarter of a megabyte or so at a time (each write to ext4 costs about 8 µs).
struct TableOutput {
  std::ostream* out = nullptr;
  DataFileOutput file;
  std::string text;
  std::vector<std::string> waiting;  // chunks to write, in order
  size_t waiting_bytes = 0;
  std::atomic<off_t> written{0};
  std::atomic<off_t> disk_writes_started{0};

  // Takes what `text` holds, then `more` (a chunk of pages, kept as it is); writes what
  // waits once it comes to WRITE_BYTES, or all of it when `last`. A chunk as large is
  // written at once and its room given back in `more`, for the next chunk of one thread
  // (a page of very many temperatures would otherwise take its room twice).
  bool flush(std::string& message, std::string&& more = std::string(), bool last = false) {
    const bool large = more.size() >= WRITE_BYTES;
    for (std::string* bytes : {&text, &more}) {
      if (bytes->empty()) continue;
      waiting_bytes += bytes->size();
      waiting.push_back(std::move(*bytes));
      bytes->clear();
    }
    if (!last && !large && waiting_bytes < WRITE_BYTES) return true;
    const bool whole = send(message);
    if (large) {
      more = std::move(waiting.back());
      more.clear();
    }
    waiting.clear();
    return whole;
  }

  bool send(std::string& message) {
    bool whole = true;
    if (out != nullptr) {
      for (const std::string& bytes : waiting) *out << bytes;
    } else {
      whole = write_all_pieces(file.descriptor, waiting);
      if (!whole) message = file.name + ": " + std::strerror(errno);
      written += static_cast<off_t>(waiting_bytes);
    }
    waiting_bytes = 0;
    return whole;
  }

  // Starts the disk writes of what is written, a piece at a time, so that the file's sync
  // once complete waits for little. Called by the threads that make the pages, so that
  // the one that writes does not wait for it (a pipe or device has none: ignored).
  void start_disk_writes() {
    if (out != nullptr) return;
    off_t from = disk_writes_started;
    const off_t to = written;
    if (to - from < DISK_WRITE_BYTES || !disk_writes_started.compare_exchange_strong(from, to)) {
      return;
    }
    ::sync_file_range(file.descriptor, from, to - from, SYNC_FILE_RANGE_WRITE);
  }
};

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // A value that rounds to zero is shown without a sign.
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1)) return text + 1;
  return text;
}

std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string formula_of(const ThermoEntry& entry) {
  std::string formula;
  std::string reason;
  if (!formula_text(entry.elements, formula, reason)) formula = entry.source_name;
  return formula;
}

// The reference entries the rows used, in order of first use.
std::vector<std::string> references_used(const std::vector<TableRow>& rows) {
  std::vector<std::string> names;
  for (const TableRow& row : rows) {
    for (const ReferenceEntry* reference : row.references) {
      bool listed = false;
      for (const std::string& name : names) listed = listed || name == reference->source_name;
      if (!listed) names.push_back(reference->source_name);
    }
  }
  return names;
}

std::string list_text(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

void text_page(const std::string& source, const SpeciesPage& page,
               const std::vector<TableRow>& rows, std::string& text) {
  const ThermoEntry& entry = page.entry;
  text += trimmed_name(page.record->name) + "\n";
  text += "  formula             " + formula_of(entry) + "\n";
  text += "  molecular weight    " + fixed(entry.molecular_weight, 5) + " g/mol\n";
  text += "  dfH(298.15 K)       " + fixed(entry.heat_of_formation / 1000.0, 3) + " kJ/mol\n";
  text += "  source entry        " + entry.source_name + ", line " + std::to_string(entry.line) +
          " of " + source + "\n";
  text += "  comment             " + entry.comment + "\n";
  text += "  reference code      " + entry.reference_code + "\n";
  text += "  reference elements  " + list_text(references_used(rows)) + "\n";
  text += "  standard state      1 bar, per mole\n";
  ThermoValues at_298;
  if (!page.functions.pieces.empty() && !page.functions.values_at(REFERENCE_TEMPERATURE, at_298)) {
    text += "  H(298.15 K)         the heat of formation the entry states (its ranges begin above)\n";
  }
  text += "\n";
  text += "       T         Cp          S -(G-H298)/T     H-H298        dfH        dfG    log Kf\n";
  text += "       K  J/(K mol)  J/(K mol)   J/(K mol)     kJ/mol     kJ/mol     kJ/mol\n";
  for (const TableRow& row : rows) {
    text += padded(fixed(row.t, 2), 8);
    if (row.has_values) {
      text += padded(fixed(row.cp, 3), 11) + padded(fixed(row.s, 3), 11) +
              padded(fixed(row.gef, 3), 12) + padded(fixed(row.h_relative, 3), 11);
    }
    if (row.has_formation) {
      text += padded(fixed(row.dfh, 3), 11) + padded(fixed(row.dfg, 3), 11) +
              padded(fixed(row.log_kf, 3), 10);
    }
    if (!row.note.empty()) text += "  " + row.note;
    text += "\n";
  }
}

// A CSV field in quotes, added to `text` (nothing for an empty note).
void append_csv_note(std::string& text, const std::string& note) {
  if (note.empty()) return;
  text += '"';
  for (size_t start = 0; start <= note.size();) {
    const size_t quote = std::min(note.find('"', start), note.size());
    text.append(note, start, quote - start);
    if (quote < note.size()) text += "\"\"";
    start = quote + 1;
  }
  text += '"';
}

const char CSV_HEADING[] =
    "species,T_K,Cp_J_per_K_mol,S_J_per_K_mol,gef_J_per_K_mol,H_minus_H298_kJ_per_mol,"
    "dfH_kJ_per_mol,dfG_kJ_per_mol,log10_Kf,note\n";

// The longest shortest text of a double ("-2.2250738585072014e-308") and then some.
constexpr size_t EXACT_CHARS = 32;

// A row's numbers between the name and the note, ",T,Cp,...,log10_Kf,", at `p`: made in
// a buffer and added to the text at once (an append each is a good part of the time).
char* csv_numbers(const TableRow& row, char* p) {
  *p++ = ',';
  p = write_exact(p, p + EXACT_CHARS, row.t);
  for (double value : {row.cp, row.s, row.gef, row.h_relative}) {
    *p++ = ',';
    if (row.has_values) p = write_exact(p, p + EXACT_CHARS, value);
  }
  for (double value : {row.dfh, row.dfg, row.log_kf}) {
    *p++ = ',';
    if (row.has_formation) p = write_exact(p, p + EXACT_CHARS, value);
  }
  *p++ = ',';
  return p;
}

void csv_rows(const SpeciesPage& page, const std::vector<TableRow>& rows, std::string& text) {
  std::string name;
  append_csv_note(name, trimmed_name(page.record->name));
  for (const TableRow& row : rows) {
    char numbers[9 * (EXACT_CHARS + 1)];
    text += name;
    text.append(numbers, csv_numbers(row, numbers));
    append_csv_note(text, row.note);
    text += '\n';
  }
}

void json_page(const std::string& source, const SpeciesPage& page,
               const std::vector<TableRow>& rows, std::string& text) {
  const ThermoEntry& entry = page.entry;
  text += "    {\"name\": " + json_string(trimmed_name(page.record->name)) +
          ", \"formula\": " + json_string(formula_of(entry)) +
          ", \"molecular_weight\": " + exact_text(entry.molecular_weight) +
          ", \"heat_of_formation_298_kJ_per_mol\": " + exact_text(entry.heat_of_formation / 1000.0) +
          ",\n     \"source_entry\": {\"name\": " + json_string(entry.source_name) +
          ", \"database\": " + json_string(source) + ", \"line\": " + std::to_string(entry.line) +
          ", \"comment\": " + json_string(entry.comment) +
          ", \"reference_code\": " + json_string(entry.reference_code) +
          "},\n     \"reference_elements\": [";
  const std::vector<std::string> used = references_used(rows);
  for (size_t k = 0; k < used.size(); ++k) text += (k > 0 ? ", " : "") + json_string(used[k]);
  text += "],\n     \"rows\": [";
  auto value = [](bool present, double number) { return present ? exact_text(number) : "null"; };
  for (size_t k = 0; k < rows.size(); ++k) {
    const TableRow& row = rows[k];
    text += std::string(k > 0 ? "," : "") + "\n      {\"T\": " + exact_text(row.t) +
            ", \"Cp\": " + value(row.has_values, row.cp) +
            ", \"S\": " + value(row.has_values, row.s) +
            ", \"gef\": " + value(row.has_values, row.gef) +
            ", \"H_minus_H298\": " + value(row.has_values, row.h_relative) +
            ", \"dfH\": " + value(row.has_formation, row.dfh) +
            ", \"dfG\": " + value(row.has_formation, row.dfg) +
            ", \"log10_Kf\": " + value(row.has_formation, row.log_kf) +
            ", \"note\": " + (row.note.empty() ? "null" : json_string(row.note)) + "}";
  }
  text += "]}";
}

// The check that the data file was made from the database, on a thread of its own while
// the pages are made.
class SourceCheck {
 public:
  SourceCheck(const TablesRequest& request, TablesInput& input) {
    auto check = [this, &request, &input] {
      try {
        passed_ = check_tables_source(request, input, message_);
      } catch (...) {
        thrown_ = std::current_exception();
      }
    };
    try {
      thread_ = std::thread(check);
    } catch (const std::system_error&) {
      check();  // no thread to be had: here, first
    }
  }
  ~SourceCheck() { wait(); }
  SourceCheck(const SourceCheck&) = delete;
  SourceCheck& operator=(const SourceCheck&) = delete;

  // Once it is done: whether it passed, else why not in `message`.
  bool passed(std::string& message) {
    wait();
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    if (!passed_) message = message_;
    return passed_;
  }

 private:
  void wait() {
    if (thread_.joinable()) thread_.join();
  }

  bool passed_ = false;
  std::string message_;
  std::exception_ptr thrown_;  // thrown again where it is asked
  std::thread thread_;
};

// The pages are made a chunk of species at a time, by as many threads as keep the
// memory under way within BYTES_UNDER_WAY: each thread its own rows, pages and heap
// (maker_bytes, as measured: JSON's pages are made of more pieces) and
// CHUNKS_HELD_PER_MAKER chunks of text, a row's text about row_bytes of its format.
// Pages of many temperatures are made by fewer threads, those of very many by one, a
// page at a time.
constexpr size_t ROWS_PER_CHUNK = 512;
constexpr size_t BYTES_UNDER_WAY = 5760 << 10;  // 12 threads for CSV, 7 for JSON
constexpr size_t LONGEST_GRID_ROWS = 128;       // the default grid to 12,000 K or so
constexpr size_t TYPICAL_GRID_ROWS = 64;        // to 6,000 K, as most are
constexpr size_t RESERVED_CHUNK_BYTES = 1 << 20;

size_t row_bytes(const std::string& format) {
  if (format == "json") return 240;
  return format == "csv" ? 150 : 100;
}

size_t maker_bytes(const std::string& format) { return (format == "json" ? 512 : 320) << 10; }

struct Chunking {
  size_t species = 1;  // a chunk
  size_t bytes = 0;    // a chunk's text, as expected
  size_t makers = 1;
};

Chunking chunking_of(const TablesRequest& request, const std::string& format) {
  const size_t given = std::max<size_t>(request.temperatures.size(), 1);
  const size_t longest = request.given_temperatures ? given : LONGEST_GRID_ROWS;
  const size_t typical = request.given_temperatures ? given : TYPICAL_GRID_ROWS;
  Chunking chunking;
  chunking.species = std::max<size_t>(ROWS_PER_CHUNK / longest, 1);
  chunking.bytes = chunking.species * typical * row_bytes(format);
  chunking.makers = std::clamp<size_t>(
      BYTES_UNDER_WAY / (maker_bytes(format) + CHUNKS_HELD_PER_MAKER * chunking.bytes), 1,
      maker_count());
  return chunking;
}

// One species' page in `format`, the separator from the page before it included.
bool append_page(const TablesRequest& request, const TablesInput& input, const std::string& format,
                 const std::string& source, size_t k, std::string& text, std::string& message) {
  SpeciesPage page;
  if (!species_page(input, *input.chosen[k], page, message)) return false;
  const std::vector<TableRow> rows = page_rows(request, input, page);
  if (format == "text") {
    if (k > 0) text += "\n";
    text_page(source, page, rows, text);
  } else if (format == "csv") {
    csv_rows(page, rows, text);
  } else {
    if (k > 0) text += ",\n";
    json_page(source, page, rows, text);
  }
  return true;
}

// Every page, written as it is made.
bool write_pages(const TablesRequest& request, const TablesInput& input, const std::string& format,
                 const Chunking& chunking, ChunkMakers& makers, TableOutput& output,
                 std::string& message) {
  const std::string source = request.source_path.substr(request.source_path.rfind('/') + 1);
  if (format == "csv") output.text += CSV_HEADING;
  if (format == "json") {
    output.text += "{\"units\": {\"T\": \"K\", \"Cp\": \"J/(K mol)\", \"S\": \"J/(K mol)\", "
                   "\"gef\": \"J/(K mol)\", \"H_minus_H298\": \"kJ/mol\", \"dfH\": \"kJ/mol\", "
                   "\"dfG\": \"kJ/mol\"}, \"pressure_bar\": 1,\n  \"species\": [\n";
  }
  const PageMaker make = [&](size_t k, std::string& text, std::string& error) {
    // A chunk's room is taken at once: grown by doubling it would hold half as much again
    // (a larger one's grows, its estimate less sure: it is written and its room kept).
    if (text.empty() && chunking.bytes <= RESERVED_CHUNK_BYTES) text.reserve(chunking.bytes);
    output.start_disk_writes();
    return append_page(request, input, format, source, k, text, error);
  };
  const PageWriter write = [&](std::string& text, std::string& error) {
    return output.flush(error, std::move(text));
  };
  if (!make_pages_in_order(input.chosen.size(), chunking.species, make, write, message, makers)) {
    return false;
  }
  if (format == "json") output.text += "\n  ]}\n";
  return output.flush(message, std::string(), true);
}

}  // namespace

int run_table(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "table";
  std::vector<OptionSpec> options = tables_options();
  options.insert(options.end(), {{"format", 0, true}, {"output", 'o', true}});
  ParsedArguments parsed;
  TablesRequest request;
  int status = EXIT_OK;
  if (!parse_tables_command(command, TABLE_HELP, arguments, options, parsed, request, out, err,
                            status)) {
    return status;
  }
  const std::string format = parsed.has("format") ? parsed.values["format"] : "text";
  if (format != "text" && format != "csv" && format != "json") {
    return bad_arguments(command, "--format must be text, csv or json, not " + format, err);
  }
  const std::string output_name = parsed.has("output") ? parsed.values["output"] : "-";
  std::vector<std::string> inputs = {request.input, request.source_path};
  if (request.from_list) inputs.push_back(request.list_path);
  std::string message;
  if (!output_differs_from_inputs(output_name, inputs, message)) {
    return failure(command, message, err);
  }
  // The threads that make the pages start while the input is read.
  const Chunking chunking = chunking_of(request, format);
  ChunkMakers makers(chunking.makers);
  TablesInput input;
  if (!read_tables_entries(command, request, input, err, status)) return status;
  SourceCheck check(request, input);
  TableOutput output;
  const bool to_file = output_name != "-";
  if (to_file && !open_output(output.file, output_name, message, files_of_inputs(inputs))) {
    check.passed(message);
    return failure(command, message, err);
  }
  // A file made under a temporary name is made while the check runs, and abandoned if it
  // fails; standard output, a device or a pipe gets nothing before it has passed.
  const bool made_aside = to_file && output.file.replacing;
  std::jthread dropping;  // joined on every way out: it reads `output`
  if (made_aside) {
    try {
      dropping = std::jthread(drop_replaced_file_cache, std::cref(output.file));
    } catch (const std::system_error&) {
      // No thread to be had: the rename frees the cache.
    }
  }
  if (!to_file) output.out = &out;
  bool written = made_aside || check.passed(message);
  written = written && write_pages(request, input, format, chunking, makers, output, message);
  // (The check's message comes first: a page of a database it refuses may fail.)
  written = check.passed(message) && written;
  // What was read is given back on a thread of its own while the file is synced and
  // renamed (its many small pieces take about 2 ms to free).
  std::jthread release;
  try {
    release = std::jthread([](TablesInput&& done) { TablesInput gone = std::move(done); },
                          std::move(input));
  } catch (const std::system_error&) {
    // No thread to be had: freed here, after.
  }
  if (dropping.joinable()) dropping.join();
  const bool closed = written && (!to_file || close_output(output.file, message));
  if (release.joinable()) release.join();
  if (!closed) {
    if (to_file) abandon_data_file(output.file);
    return failure(command, message, err);
  }
  return EXIT_OK;
}

}  // namespace specx
