// Shared between the PC's own source files; not for the program's modules.
#pragma once

#include "pc/pc.h"

namespace specx {

// The displayed page for writing, or nullptr (see displayed_page).
uint8_t* displayed_page_memory(Pc& pc);
// The memory of a text page in the current mode (the one page of mode 7), or nullptr.
uint8_t* page_memory(Pc& pc, uint8_t page);

// Shows the screen through the front end, then waits for the next key byte; END_OF_KEYS
// when the key input has ended. The one wait of the keyboard BIOS and the DOS console.
int present_and_wait_for_key(Pc& pc);

// Ends the printer job that bios_print_byte keeps open.
void end_printer_job();

// Starts the system spooler with its input a pipe. Returns the pipe's write end and
// the spooler's process, or -1 when the system has no spooler.
int start_printer_spooler(int& process);
// Closes the pipe and waits for the spooler; false when printing failed.
bool finish_printer_spooler(int descriptor, int process);

}  // namespace specx
