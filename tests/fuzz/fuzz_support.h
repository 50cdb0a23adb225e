// Shared by the fuzz targets and their replay driver: the entry point, the check that
// ends a run at a broken invariant, a front end that types the input's bytes, and a
// scratch directory for files.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/pc.h"
#include "term/memory_frontend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace specx::fuzz {

[[noreturn]] inline void broken(const char* file, int line, const char* condition,
                                const std::string& detail) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, condition,
               detail.c_str());
  std::abort();
}

// FUZZ_CHECK(condition, detail): aborts with the detail (a std::string expression,
// evaluated only on failure) when the condition does not hold.
#define FUZZ_CHECK(condition, detail)                                         \
  do {                                                                        \
    if (!(condition)) ::specx::fuzz::broken(__FILE__, __LINE__, #condition, (detail)); \
  } while (0)

// Bytes shown readably in a report: printable ASCII as is, the rest as \xNN.
inline std::string shown(const void* bytes, size_t length) {
  std::string out;
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < length; ++i) {
    if (p[i] >= 32 && p[i] < 127 && p[i] != '\\') {
      out.push_back(static_cast<char>(p[i]));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      out += hex;
    }
  }
  return out;
}

inline std::string shown(const std::string& bytes) { return shown(bytes.data(), bytes.size()); }

// A front end that types the given bytes, one key each, and then reports the end of
// the input. It counts bells and checks the cursor at every wait for a key.
inline void check_cursor_at_wait(MemoryFrontend&, const Pc& pc) {
  const int page = pc.active_page & 7;
  FUZZ_CHECK(pc.cursor_row[page] < SCREEN_ROWS && pc.cursor_column[page] < SCREEN_COLUMNS,
             "cursor at (" + std::to_string(pc.cursor_row[page]) + ", " +
                 std::to_string(pc.cursor_column[page]) + ") while waiting for a key");
}

inline void start_typing(MemoryFrontend& typed, const uint8_t* keys, size_t size) {
  typed = MemoryFrontend{};
  set_memory_keys(typed, keys, size);
  typed.observe = check_cursor_at_wait;
  start_memory_frontend(the_pc, typed);
}

// A private directory for the files a target writes (the data file has a fixed name in
// the current directory), made once per process and removed with its file at exit.
inline const std::string& scratch_directory() {
  static std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/specx-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("specx fuzz: scratch directory");
      std::abort();
    }
    static std::string removed_at_exit;
    removed_at_exit = pattern;
    std::atexit([] {
      const std::string data_file = removed_at_exit + "/SPECX.DAT";
      std::remove(data_file.c_str());
      rmdir(removed_at_exit.c_str());
    });
    return pattern;
  }();
  return path;
}

// The scratch directory is the current one while this lives; then the previous one is
// again, so that the fuzzer still finds its corpus by relative names.
class InScratchDirectory {
 public:
  InScratchDirectory() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
    if (previous_ < 0 || chdir(scratch_directory().c_str()) != 0) {
      std::perror("specx fuzz: entering the scratch directory");
      std::abort();
    }
  }
  ~InScratchDirectory() {
    if (fchdir(previous_) != 0) std::abort();
    close(previous_);
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  int previous_;
};

inline void write_whole_file(const char* name, const void* bytes, size_t length) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr || (length > 0 && std::fwrite(bytes, 1, length, file) != length) ||
      std::fclose(file) != 0) {
    std::perror("specx fuzz: writing the input file");
    std::abort();
  }
}

inline std::string end_stderr_text(const Pc& pc) {
  return std::string(pc.end_stderr, static_cast<size_t>(pc.end_stderr_length));
}

}  // namespace specx::fuzz
