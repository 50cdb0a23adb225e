// Pieces written in one call where they can be: all of them, in order, through a pipe that
// takes only part of a call at a time and says "try again" when full.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "specx-dat/files/data_files.h"

namespace specx {
namespace {

TEST(GatheredWrites, EveryPieceArrivesInOrderThroughASlowPipe) {
  // Empty pieces among them, pieces larger than the pipe holds, and more pieces than one
  // call may take (IOV_MAX).
  std::vector<std::string> pieces;
  for (size_t k = 0; k < 1500; ++k) {
    const size_t size = k % 7 == 0 ? 0 : k % 100 == 1 ? 200000 : k % 13;
    pieces.push_back(std::string(size, static_cast<char>('a' + k % 26)));
  }
  std::string expected;
  for (const std::string& piece : pieces) expected += piece;

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string received;
  std::thread reader([&] {
    char buffer[3000];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<size_t>(got));
      usleep(20);
    }
  });
  const bool written = write_all_pieces(ends[1], pieces);
  const int error = errno;
  close(ends[1]);
  reader.join();
  close(ends[0]);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST(GatheredWrites, AFailedWriteSaysWhy) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // no reader: EPIPE (SIGPIPE ignored for the test)
  signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(write_all_pieces(ends[1], {"some", "text"}));
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);
  signal(SIGPIPE, SIG_DFL);
}

}  // namespace
}  // namespace specx
