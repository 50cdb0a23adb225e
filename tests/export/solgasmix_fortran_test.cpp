// The SOLGASMIX file is input for a Fortran program: it must read back with
// list-directed READs into the names and values the table holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "export/export.h"
#include "export_fixtures.h"
#include "recio/recio.h"
#include "session.h"
#include "sort/sort.h"

namespace specx {
namespace {

using namespace specx::testing;

bool have_gfortran() { return std::system("command -v gfortran > /dev/null 2>&1") == 0; }

// Reads the header's n symbols and then m lines of a quoted name and n reals, and
// prints each back on a line of its own.
std::string reader_program(int n, int m) {
  std::ostringstream source;
  source << "program read_solgasmix\n"
         << "  implicit none\n"
         << "  integer, parameter :: n = " << n << ", m = " << m << "\n"
         << "  character(len=2) :: symbols(n)\n"
         << "  character(len=29) :: name\n"
         << "  real :: moles(n)\n"
         << "  integer :: i, j\n"
         << "  open(10, file='SOL.TXT', status='old', action='read')\n"
         << "  read(10, *) (symbols(j), j = 1, n)\n"
         << "  do j = 1, n\n"
         << "    write(*, '(A,A,A)') 'S[', symbols(j), ']'\n"
         << "  end do\n"
         << "  do i = 1, m\n"
         << "    read(10, *) name, (moles(j), j = 1, n)\n"
         << "    write(*, '(A,A,A)') 'N[', name, ']'\n"
         << "    do j = 1, n\n"
         << "      write(*, '(A,ES17.9)') 'V ', moles(j)\n"
         << "    end do\n"
         << "  end do\n"
         << "  close(10)\n"
         << "end program read_solgasmix\n";
  return source.str();
}

std::vector<std::string> output_lines(const char* command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command, "r");
  if (pipe == nullptr) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

TEST(SolgasmixFortran, ListDirectedReadGetsNamesAndMoles) {
  if (!have_gfortran()) GTEST_SKIP() << "gfortran is not on PATH; the Fortran read-back is not checked";
  ScratchDirectory scratch;
  start_session();

  auto table = table_of({
      {"AL2O3(CR)", 1, 101.96f, -1675.7f, {2.0f, 3.0f, 0.0f}},
      {"AL2O3(CR,L)", 2, 101.96f, -1620.0f, {2.0f, 3.0f, 0.0f}},   // a comma inside
      {"FE O/AL(G)", 3, 1.0f, 1.0f, {1.25f, 0.5f, 12.75f}},       // blank and slash
      {"FE(REF)", 4, 55.847f, 0.0f, {0.0f, 0.0f, 1.0f}},
      {"O2(REF)", 5, 31.9988f, 0.0f, {0.0f, 2.0f, 0.0f}},
      {"CR2O3(I')", 6, 151.99f, -1100.0f, {0.0f, 3.0f, 0.0f}},    // an apostrophe
      {"A'B'CDEFGHIJKLMNOPQRSTUVWXYZ'", 7, 1.0f, 1.0f, {1.0f, 1.0f, 1.0f}},  // 29, no blank
  });
  reverse_order(*table, table->count);  // the file follows the list order
  const ElementList elements = elements_of({"AL", "O", "FE"});
  const int n = 3;

  open_file(EXPORT_UNIT, "SOL.TXT", 7, FileForm::Formatted);
  write_solgasmix_layout(EXPORT_UNIT, *table, elements, n);
  close_file(EXPORT_UNIT);

  write_file("read_solgasmix.f90", reader_program(n, table->count));
  ASSERT_EQ(std::system("gfortran -o read_solgasmix read_solgasmix.f90 > build.log 2>&1"), 0)
      << read_file("build.log");
  const std::vector<std::string> lines = output_lines("./read_solgasmix 2>&1");

  std::vector<std::string> expected_symbols = {"S[AL]", "S[O ]", "S[FE]"};
  ASSERT_EQ(lines.size(), static_cast<size_t>(n + table->count * (n + 1)))
      << "the reader's output:\n" << [&] {
           std::string all;
           for (const auto& line : lines) all += line + "\n";
           return all;
         }();
  for (int j = 0; j < n; ++j) EXPECT_EQ(lines[j], expected_symbols[j]);
  size_t next = n;
  for (int p = 1; p <= table->count; ++p) {
    const int s = table->order[p];
    EXPECT_EQ(lines[next++], "N[" + std::string(table->name[s], NAME_LENGTH) + "]") << "position " << p;
    for (int j = 1; j <= n; ++j) {
      const std::string& line = lines[next++];
      ASSERT_EQ(line.rfind("V ", 0), 0u) << line;
      EXPECT_FLOAT_EQ(std::strtof(line.c_str() + 2, nullptr), table->element_moles[s][j])
          << "position " << p << ", element " << j;
    }
  }
}

}  // namespace
}  // namespace specx
