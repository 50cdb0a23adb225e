#include "pc/file_replacement.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "pc_fixture.h"

namespace specx::pc_testing {
namespace {

mode_t mode_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

void write_text(const FileReplacement& replacement, const std::string& text) {
  ASSERT_EQ(write(replacement.descriptor, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
}

using FileReplacementTest = ScratchDirectoryTest;

// The new file stands beside the file a link leads to, under the old file's mode, until
// the commit puts it in the old one's place; the link stays a link.
TEST_F(FileReplacementTest, ReplacesTheFileALinkLeadsToAndKeepsItsMode) {
  std::filesystem::create_directory("real");
  write_file("real/list.txt", "OLD\r\n");
  chmod("real/list.txt", 0640);
  std::filesystem::create_symlink("real/list.txt", "link.txt");

  FileReplacement replacement;
  int error = -1;
  ASSERT_EQ(begin_replacement(replacement, "link.txt", -1, error), ReplacementStart::started);
  EXPECT_EQ(error, 0);
  const std::string temporary = std::filesystem::path(replacement.temporary).filename();
  EXPECT_EQ(temporary, ".list.txt." + std::to_string(getpid()) +
                           temporary.substr(temporary.find('-')));
  EXPECT_EQ(names_in("real"), (std::set<std::string>{"list.txt", temporary}));
  EXPECT_EQ(mode_of(replacement.temporary), 0640u);
  write_text(replacement, "NEW\r\n");
  EXPECT_EQ(read_file("real/list.txt"), "OLD\r\n");   // untouched until the commit

  EXPECT_EQ(commit_replacement(replacement), 0);
  EXPECT_EQ(read_file("link.txt"), "NEW\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
  EXPECT_EQ(names_in("real"), std::set<std::string>{"list.txt"});
  EXPECT_EQ(mode_of("real/list.txt"), 0640u);
}

// Every way out before the commit, and a failed commit, leaves the old file as it was and
// no new file behind.
TEST_F(FileReplacementTest, AbandonFailedCommitAndEndingSignalLeaveTheOldFile) {
  enum class Way { abandon, target_became_a_directory, ending_signal };
  for (const Way way : {Way::abandon, Way::target_became_a_directory, Way::ending_signal}) {
    SCOPED_TRACE(static_cast<int>(way));
    std::filesystem::remove_all("out");
    std::filesystem::create_directory("out");
    write_file("out/data.txt", "OLD\r\n");
    FileReplacement replacement;
    int error = 0;
    ASSERT_EQ(begin_replacement(replacement, "out/data.txt", -1, error),
              ReplacementStart::started);
    write_text(replacement, "NEW\r\n");
    switch (way) {
      case Way::abandon:
        abandon_replacement(replacement);
        EXPECT_EQ(read_file("out/data.txt"), "OLD\r\n");
        break;
      case Way::target_became_a_directory:
        std::filesystem::remove("out/data.txt");
        std::filesystem::create_directory("out/data.txt");
        EXPECT_EQ(commit_replacement(replacement), EISDIR);
        EXPECT_TRUE(std::filesystem::is_directory("out/data.txt"));
        break;
      case Way::ending_signal:
        remove_listed_files();   // what the handler does
        EXPECT_EQ(read_file("out/data.txt"), "OLD\r\n");
        abandon_replacement(replacement);
        break;
    }
    EXPECT_EQ(names_in("out"), std::set<std::string>{"data.txt"});
  }
}

// A file that does not exist yet gets the umask's mode, and appears only at the commit.
TEST_F(FileReplacementTest, NewFileAppearsOnlyAtTheCommitWithTheUmasksMode) {
  const mode_t previous = umask(027);
  FileReplacement replacement;
  int error = 0;
  ASSERT_EQ(begin_replacement(replacement, "fresh.txt", -1, error), ReplacementStart::started);
  umask(previous);
  EXPECT_FALSE(std::filesystem::exists("fresh.txt"));
  write_text(replacement, "NEW\r\n");
  EXPECT_EQ(commit_replacement(replacement), 0);
  EXPECT_EQ(read_file("fresh.txt"), "NEW\r\n");
  EXPECT_EQ(mode_of("fresh.txt"), 0640u);
  EXPECT_EQ(names_in("."), std::set<std::string>{"fresh.txt"});
}

TEST_F(FileReplacementTest, NoNewFileInADirectoryThatIsNotThere) {
  FileReplacement replacement;
  int error = 0;
  EXPECT_EQ(begin_replacement(replacement, "missing/data.txt", -1, error),
            ReplacementStart::not_created);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(replacement.descriptor, -1);
}

// Only a file that a rename would change in nothing but its contents.
TEST_F(FileReplacementTest, ReplaceableByRenameOnlyWithOneLink) {
  write_file("one.txt", "A");
  write_file("two.txt", "B");
  std::filesystem::create_hard_link("two.txt", "two-again.txt");
  const int one = open("one.txt", O_RDONLY);
  const int two = open("two.txt", O_RDONLY);
  EXPECT_TRUE(replaceable_by_rename(one));
  EXPECT_FALSE(replaceable_by_rename(two));
  EXPECT_FALSE(replaceable_by_rename(-1));
  close(one);
  close(two);
}

TEST_F(FileReplacementTest, InPlaceOverwriteCutsTheFileAndKeepsItsInode) {
  write_file("keep.txt", "A LONGER OLD TEXT\r\n");
  struct stat before {};
  stat("keep.txt", &before);
  const int descriptor = open("keep.txt", O_RDWR);
  EXPECT_EQ(overwrite_in_place(descriptor, "NEW\r\n", 5), 0);
  close(descriptor);
  struct stat after {};
  stat("keep.txt", &after);
  EXPECT_EQ(read_file("keep.txt"), "NEW\r\n");
  EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
}  // namespace specx::pc_testing
