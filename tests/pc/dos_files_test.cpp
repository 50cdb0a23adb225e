#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "pc_fixture.h"

namespace specx::pc_testing {
namespace {

class DosFilesTest : public ScratchDirectoryTest {
 protected:
  int open_or_fail(const char* name, DosAccess access) {
    int handle = -1;
    EXPECT_EQ(dos_open(the_pc, name, access, handle), DOS_OK) << name;
    return handle;
  }
  std::string read_all(int handle) {
    char buffer[256];
    int got = 0;
    EXPECT_EQ(dos_read(the_pc, handle, buffer, sizeof buffer, got), DOS_OK);
    return std::string(buffer, static_cast<size_t>(got));
  }
};

TEST_F(DosFilesTest, CreateWriteSeekReadTruncateClose) {
  int handle = -1;
  ASSERT_EQ(dos_create(the_pc, "OUT.TXT", handle), DOS_OK);
  EXPECT_GE(handle, 3);
  EXPECT_STREQ(the_pc.handles[handle].name, "OUT.TXT");
  EXPECT_EQ(dos_write(the_pc, handle, "HELLO WORLD", 11), DOS_OK);
  EXPECT_EQ(dos_seek(the_pc, handle, 6), DOS_OK);
  EXPECT_EQ(read_all(handle), "WORLD");
  EXPECT_EQ(dos_seek(the_pc, handle, 5), DOS_OK);
  EXPECT_EQ(dos_truncate(the_pc, handle), DOS_OK);
  EXPECT_TRUE(dos_is_regular_file(the_pc, handle));
  EXPECT_EQ(dos_commit(the_pc, handle), DOS_OK);
  EXPECT_EQ(dos_close(the_pc, handle), DOS_OK);
  EXPECT_EQ(read_file("OUT.TXT"), "HELLO");
  EXPECT_EQ(dos_close(the_pc, handle), DOS_INVALID_HANDLE) << "closed twice";
}

TEST_F(DosFilesTest, OpenNeverTruncatesAndCreateAlways) {
  write_file("KEEP.DAT", "OLD CONTENT");
  int handle = open_or_fail("KEEP.DAT", DosAccess::ReadWrite);
  EXPECT_EQ(dos_write(the_pc, handle, "NEW", 3), DOS_OK);
  dos_close(the_pc, handle);
  EXPECT_EQ(read_file("KEEP.DAT"), "NEW CONTENT");

  ASSERT_EQ(dos_create(the_pc, "KEEP.DAT", handle), DOS_OK);
  dos_close(the_pc, handle);
  EXPECT_EQ(read_file("KEEP.DAT"), "");
}

TEST_F(DosFilesTest, AccessModesAreEnforced) {
  write_file("DATA", "12345");
  int reader = open_or_fail("DATA", DosAccess::Read);
  EXPECT_EQ(dos_write(the_pc, reader, "X", 1), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_truncate(the_pc, reader), DOS_ACCESS_DENIED);
  EXPECT_EQ(read_all(reader), "12345");
  int writer = open_or_fail("DATA", DosAccess::Write);
  int got = 0;
  char byte;
  EXPECT_EQ(dos_read(the_pc, writer, &byte, 1, got), DOS_ACCESS_DENIED);
  EXPECT_EQ(read_file("DATA"), "12345");
}

TEST_F(DosFilesTest, ReadingStopsAtTheEndOfTheFile) {
  write_file("SHORT", "AB");
  int handle = open_or_fail("SHORT", DosAccess::Read);
  char buffer[10];
  int got = -1;
  EXPECT_EQ(dos_read(the_pc, handle, buffer, 10, got), DOS_OK);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(dos_read(the_pc, handle, buffer, 10, got), DOS_OK);
  EXPECT_EQ(got, 0);
}

TEST_F(DosFilesTest, ErrorMapping) {
  mkdir("SUBDIR", 0777);
  write_file("PLAIN", "x");
  struct Case {
    const char* name;
    DosError expected;
  };
  const Case cases[] = {
      {"MISSING.DAT", DOS_FILE_NOT_FOUND},
      {"NODIR/MISSING.DAT", DOS_PATH_NOT_FOUND},
      {"NODIR/DEEPER/X", DOS_PATH_NOT_FOUND},
      {"SUBDIR/MISSING.DAT", DOS_FILE_NOT_FOUND},
      {"PLAIN/X", DOS_PATH_NOT_FOUND},   // a file where a directory should be
      {"SUBDIR", DOS_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    for (DosAccess access : {DosAccess::Read, DosAccess::Write, DosAccess::ReadWrite}) {
      int handle = -1;
      EXPECT_EQ(dos_open(the_pc, c.name, access, handle), c.expected)
          << c.name << " access " << int(access);
    }
  }
  int handle = -1;
  EXPECT_EQ(dos_create(the_pc, "SUBDIR", handle), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_create(the_pc, "NODIR/NEW", handle), DOS_PATH_NOT_FOUND);
  EXPECT_EQ(dos_delete(the_pc, "MISSING"), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_delete(the_pc, "SUBDIR"), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_rename(the_pc, "MISSING", "OTHER"), DOS_FILE_NOT_FOUND);
  EXPECT_EQ(dos_rename(the_pc, "PLAIN", "NODIR/OTHER"), DOS_PATH_NOT_FOUND);
  for (int h = 3; h < DOS_MAX_HANDLES; ++h) {
    EXPECT_EQ(the_pc.handles[h].device, DosDevice::None) << "nothing left open";
  }
}

TEST_F(DosFilesTest, PermissionDeniedAsAnOrdinaryUser) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any file";
  write_file("LOCKED", "x");
  chmod("LOCKED", 0444);
  int handle = -1;
  EXPECT_EQ(dos_open(the_pc, "LOCKED", DosAccess::ReadWrite, handle), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_create(the_pc, "LOCKED", handle), DOS_ACCESS_DENIED);
  EXPECT_EQ(dos_open(the_pc, "LOCKED", DosAccess::Read, handle), DOS_OK);
}

TEST_F(DosFilesTest, CreateNewRefusesAnExistingFile) {
  write_file("THERE", "keep");
  int handle = -1;
  EXPECT_EQ(dos_create_new(the_pc, "THERE", handle), DOS_ACCESS_DENIED);
  EXPECT_EQ(read_file("THERE"), "keep");
  ASSERT_EQ(dos_create_new(the_pc, "FRESH", handle), DOS_OK);
  EXPECT_EQ(dos_write(the_pc, handle, "new", 3), DOS_OK);
  EXPECT_EQ(dos_close(the_pc, handle), DOS_OK);
  EXPECT_EQ(dos_rename(the_pc, "FRESH", "THERE"), DOS_OK);
  EXPECT_EQ(read_file("THERE"), "new");
  EXPECT_EQ(dos_delete(the_pc, "THERE"), DOS_OK);
  EXPECT_FALSE(std::filesystem::exists("THERE"));
}

TEST_F(DosFilesTest, AFullDiskIsReported) {
  int handle = -1;
  if (dos_open(the_pc, "/dev/full", DosAccess::Write, handle) != DOS_OK) {
    GTEST_SKIP() << "no /dev/full here";
  }
  EXPECT_EQ(dos_write(the_pc, handle, "x", 1), DOS_DISK_FULL);
  EXPECT_FALSE(dos_is_regular_file(the_pc, handle));
}

TEST_F(DosFilesTest, TooManyOpenFiles) {
  write_file("MANY", "x");
  int opened = 0;
  int handle = -1;
  while (dos_open(the_pc, "MANY", DosAccess::Read, handle) == DOS_OK) ++opened;
  EXPECT_EQ(opened, DOS_MAX_HANDLES - 3);
  EXPECT_EQ(dos_open(the_pc, "MANY", DosAccess::Read, handle), DOS_TOO_MANY_FILES);
  EXPECT_EQ(dos_open(the_pc, "NUL", DosAccess::Read, handle), DOS_TOO_MANY_FILES);
}

TEST_F(DosFilesTest, ResetClosesTheRealDescriptors) {
  write_file("OPEN", "x");
  const int handle = open_or_fail("OPEN", DosAccess::Read);
  const int descriptor = the_pc.handles[handle].descriptor;
  reset_pc(the_pc);
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "the descriptor was closed";
  EXPECT_EQ(the_pc.handles[handle].device, DosDevice::None);
  EXPECT_EQ(the_pc.handles[1].device, DosDevice::Console);
}

TEST_F(DosFilesTest, DescriptorsAreNotInheritedByChildPrograms) {
  write_file("OPEN", "x");
  const int handle = open_or_fail("OPEN", DosAccess::Read);
  EXPECT_NE(fcntl(the_pc.handles[handle].descriptor, F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(DosFilesTest, SameFileByDeviceAndInode) {
  write_file("ORIGINAL", "x");
  ASSERT_EQ(link("ORIGINAL", "HARDLINK"), 0);
  ASSERT_EQ(symlink("ORIGINAL", "SYMLINK"), 0);
  write_file("OTHER", "x");
  const int handle = open_or_fail("ORIGINAL", DosAccess::Read);
  EXPECT_TRUE(dos_same_file(the_pc, handle, "ORIGINAL"));
  EXPECT_TRUE(dos_same_file(the_pc, handle, "./ORIGINAL"));
  EXPECT_TRUE(dos_same_file(the_pc, handle, "HARDLINK"));
  EXPECT_TRUE(dos_same_file(the_pc, handle, "SYMLINK"));
  EXPECT_FALSE(dos_same_file(the_pc, handle, "OTHER"));
  EXPECT_FALSE(dos_same_file(the_pc, handle, "NOT-THERE"));
  EXPECT_FALSE(dos_same_file(the_pc, 17, "ORIGINAL")) << "a closed handle";
}

TEST(DosDeviceNames, RecognisedInAnyCaseWithAnOptionalColon) {
  for (const char* name : {"NUL", "nul", "Con", "PRN", "prn:", "LPT1", "lpt2:", "LpT3", "CON:"}) {
    EXPECT_TRUE(dos_is_device_name(name)) << name;
  }
  for (const char* name : {"LPT4", "LPT", "NULL", "CON::", "./NUL", "dir/PRN", "NUL.TXT", "",
                           " PRN", "COM1", "AUX"}) {
    EXPECT_FALSE(dos_is_device_name(name)) << name;
  }
}

TEST_F(DosFilesTest, NulSwallowsWritesAndReadsAsEndOfFile) {
  int handle = -1;
  ASSERT_EQ(dos_create(the_pc, "nul:", handle), DOS_OK);
  EXPECT_EQ(the_pc.handles[handle].device, DosDevice::Nul);
  EXPECT_EQ(dos_write(the_pc, handle, "gone", 4), DOS_OK);
  EXPECT_EQ(read_all(handle), "");
  EXPECT_FALSE(dos_is_regular_file(the_pc, handle));
  EXPECT_TRUE(dos_same_file(the_pc, handle, "NUL"));
  EXPECT_EQ(dos_close(the_pc, handle), DOS_OK);
  EXPECT_FALSE(std::filesystem::exists("nul:")) << "no file of that name was made";
  EXPECT_FALSE(std::filesystem::exists("NUL"));
}

TEST_F(DosFilesTest, ConWritesThroughTheTeletype) {
  int handle = -1;
  ASSERT_EQ(dos_open(the_pc, "con", DosAccess::ReadWrite, handle), DOS_OK);
  EXPECT_EQ(dos_write(the_pc, handle, "ON SCREEN\r\n", 11), DOS_OK);
  EXPECT_EQ(row_text(0), "ON SCREEN");
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(read_all(handle), "");
  EXPECT_FALSE(std::filesystem::exists("con"));
}

// A spooler stand-in on PATH that keeps what it is given.
class PrinterTest : public DosFilesTest {
 protected:
  void SetUp() override {
    DosFilesTest::SetUp();
    const char* path = std::getenv("PATH");
    saved_path = path != nullptr ? path : "";
  }
  void TearDown() override {
    setenv("PATH", saved_path.c_str(), 1);
    DosFilesTest::TearDown();
  }
  void install_spooler(const std::string& script) {
    mkdir("bin", 0777);
    write_file("bin/lp", "#!/bin/sh\n" + script + "\n");
    chmod("bin/lp", 0755);
    setenv("PATH", ((directory / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  }
  std::string printed() const { return read_file((directory / "printed").string()); }
  std::string saved_path;
};

TEST_F(PrinterTest, PrnPrintsThroughTheSpooler) {
  install_spooler("cat > \"" + (directory / "printed").string() + "\"; echo request id is 1");
  int handle = -1;
  ASSERT_EQ(dos_create(the_pc, "PRN", handle), DOS_OK);
  EXPECT_EQ(the_pc.handles[handle].device, DosDevice::Printer);
  EXPECT_EQ(dos_write(the_pc, handle, "LINE 1\r\n", 8), DOS_OK);
  EXPECT_EQ(dos_write(the_pc, handle, "LINE 2\r\n", 8), DOS_OK);
  EXPECT_EQ(dos_close(the_pc, handle), DOS_OK);
  EXPECT_EQ(printed(), "LINE 1\r\nLINE 2\r\n") << "all written once close returns";
  EXPECT_FALSE(std::filesystem::exists("PRN"));
}

TEST_F(PrinterTest, AFailingSpoolerIsReportedAtClose) {
  install_spooler("cat > /dev/null; exit 1");
  int handle = -1;
  ASSERT_EQ(dos_open(the_pc, "lpt1", DosAccess::Write, handle), DOS_OK);
  EXPECT_EQ(dos_write(the_pc, handle, "X", 1), DOS_OK);
  EXPECT_NE(dos_close(the_pc, handle), DOS_OK);
}

TEST_F(PrinterTest, NoSpoolerMeansNoPrinter) {
  mkdir("empty", 0777);
  setenv("PATH", (directory / "empty").c_str(), 1);
  int handle = -1;
  EXPECT_EQ(dos_open(the_pc, "PRN", DosAccess::Write, handle), DOS_NO_PRINTER);
  EXPECT_FALSE(std::filesystem::exists("PRN"));
  bios_print_byte(the_pc, 'x');   // lost without a printer, and no harm done
}

TEST_F(PrinterTest, PrintedBytesMakeOneJobUntilTheMachineResets) {
  install_spooler("cat >> \"" + (directory / "printed").string() + "\"; echo end >> \"" +
                  (directory / "printed").string() + "\"");
  for (char c : std::string("AB\r\n")) bios_print_byte(the_pc, static_cast<uint8_t>(c));
  bios_print_byte(the_pc, 12);
  reset_pc(the_pc);
  EXPECT_EQ(printed(), "AB\r\n\fend\n");
}

TEST_F(PcTest, ClockGivesTheLocalDateAndTime) {
  const time_t before = time(nullptr);
  int16_t month, day, year, hour, minute, second, hundredths;
  dos_get_date(the_pc, month, day, year);
  dos_get_time(the_pc, hour, minute, second, hundredths);
  struct tm local;
  localtime_r(&before, &local);
  EXPECT_EQ(year, local.tm_year + 1900);
  EXPECT_EQ(month, local.tm_mon + 1);
  EXPECT_GE(day, 1);
  EXPECT_LE(day, 31);
  EXPECT_GE(hour, 0);
  EXPECT_LE(hour, 23);
  EXPECT_LE(minute, 59);
  EXPECT_LE(second, 60);
  EXPECT_GE(hundredths, 0);
  EXPECT_LE(hundredths, 99);
}

}  // namespace
}  // namespace specx::pc_testing
