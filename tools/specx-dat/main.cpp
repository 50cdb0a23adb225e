// specx-dat: builds, checks and searches species data files for specx.
#include <iostream>
#include <string>
#include <vector>

#include "specx-dat/commands.h"
#include "specx-dat/temporary_files.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  specx::install_exit_handlers();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int status = specx::run_specx_dat(arguments, std::cout, std::cerr);
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "specx-dat: write error on standard output\n";
    return specx::EXIT_FAILURE_FOUND;
  }
  return status;
}
