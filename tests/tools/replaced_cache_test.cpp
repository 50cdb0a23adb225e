// The cache of a file an output replaces is dropped ahead of the rename: that file's
// only, its contents left as they are.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "specx-dat/files/data_files.h"
#include "tool_fixtures.h"

namespace specx {
namespace {

using testing::ScratchDirectory;

constexpr size_t FILE_BYTES = 64 * 4096;

std::string contents(char fill) {
  std::string bytes(FILE_BYTES, fill);
  for (size_t k = 0; k < bytes.size(); k += 97) bytes[k] = static_cast<char>('a' + k % 26);
  return bytes;
}

// A file written and synced, so that its cached pages are clean (the only ones that can go).
void write_synced(const std::string& path, const std::string& bytes) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(::fsync(descriptor), 0);
  ::close(descriptor);
}

// How many of the file's pages are in the page cache.
size_t cached_pages(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return 0;
  void* mapped = ::mmap(nullptr, FILE_BYTES, PROT_READ, MAP_SHARED, descriptor, 0);
  ::close(descriptor);
  if (mapped == MAP_FAILED) return 0;
  const size_t pages = FILE_BYTES / static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident(pages);
  size_t cached = 0;
  if (::mincore(mapped, FILE_BYTES, resident.data()) == 0) {
    for (unsigned char page : resident) cached += page & 1;
  }
  ::munmap(mapped, FILE_BYTES);
  return cached;
}

// Whether this file system drops a clean file's cache when asked (tmpfs cannot).
bool drops_cache_here() {
  write_synced("probe", contents('p'));
  const int descriptor = ::open("probe", O_RDONLY);
  ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
  ::close(descriptor);
  const bool dropped = cached_pages("probe") == 0;
  ::unlink("probe");
  return dropped;
}

TEST(ReplacedFileCache, OnlyTheReplacedFilesCacheGoesAndItsContentsStay) {
  ScratchDirectory scratch;
  if (!drops_cache_here()) GTEST_SKIP() << "this file system keeps a file's cache when asked to drop it";
  const std::string old_contents = contents('o');
  write_synced("OUT.CSV", old_contents);
  ASSERT_GT(cached_pages("OUT.CSV"), 0u);
  DataFileOutput output;
  std::string message;
  ASSERT_TRUE(open_output(output, "OUT.CSV", message)) << message;
  drop_replaced_file_cache(output);
  EXPECT_EQ(cached_pages("OUT.CSV"), 0u);
  EXPECT_EQ(testing::read_file("OUT.CSV"), old_contents);  // read back from the disk
  abandon_data_file(output);
  EXPECT_EQ(testing::read_file("OUT.CSV"), old_contents);

  // A file moved in under the name after the open is not the one the output replaces:
  // its cache stays (and so does the file the output was opened on, by then "ELSEWHERE").
  ASSERT_TRUE(open_output(output, "OUT.CSV", message)) << message;
  ASSERT_EQ(std::rename("OUT.CSV", "ELSEWHERE"), 0);
  const std::string other_contents = contents('n');
  write_synced("OUT.CSV", other_contents);
  const size_t cached_before = cached_pages("OUT.CSV");
  ASSERT_GT(cached_before, 0u);
  drop_replaced_file_cache(output);
  EXPECT_EQ(cached_pages("OUT.CSV"), cached_before);
  abandon_data_file(output);
  EXPECT_EQ(testing::read_file("OUT.CSV"), other_contents);
  EXPECT_EQ(testing::read_file("ELSEWHERE"), old_contents);
}

}  // namespace
}  // namespace specx
