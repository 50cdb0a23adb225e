// Shared between the PC's own source files; not for the program's modules.
#pragma once

#include "pc/pc.h"

namespace specx {

// The displayed page for writing, or nullptr (see displayed_page).
uint8_t* displayed_page_memory(Pc& pc);

// Ends the printer job that bios_print_byte keeps open.
void end_printer_job();

// Starts the system spooler with its input a pipe. Returns the pipe's write end and
// the spooler's process, or -1 when the system has no spooler.
int start_printer_spooler(int& process);
// Closes the pipe and waits for the spooler; false when printing failed.
bool finish_printer_spooler(int descriptor, int process);

}  // namespace specx
