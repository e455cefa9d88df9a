// The watch that the reader's suites use to prove a load opened nothing but its rules file:
// each way of opening a file, from this program and from a library, from this thread and
// another, is seen, and so are a socket and its connection; nothing before or after the watch.
// Linux only: elsewhere the watch sees nothing, and these tests skip.
#include "OpenWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#endif

#include "CaseName.h"
#include "LoopbackListener.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::OpenedExactly;
using kolv_test::OpenWatch;

#if defined(__linux__)
void CloseDescriptor(int descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
  }
}

struct OpenerCase {
  const char* name;
  void (*open)(const std::string& path);
};
std::ostream& operator<<(std::ostream& out, const OpenerCase& c) {
  return out << c.name;
}

const OpenerCase kOpeners[] = {
    {"open", [](const std::string& path) { CloseDescriptor(open(path.c_str(), O_RDONLY)); }},
    {"open creating the file",
     [](const std::string& path) {
       CloseDescriptor(open((path + ".new").c_str(), O_WRONLY | O_CREAT, 0600));
     }},
    {"openat",
     [](const std::string& path) { CloseDescriptor(openat(AT_FDCWD, path.c_str(), O_RDONLY)); }},
    {"fopen",
     [](const std::string& path) {
       if (FILE* file = std::fopen(path.c_str(), "rb")) {
         std::fclose(file);
       }
     }},
    // The C++ library opens the file inside its own shared object.
    {"a stream of the C++ library", [](const std::string& path) { std::ifstream stream(path); }},
    {"another thread",
     [](const std::string& path) { std::thread([&] { std::ifstream stream(path); }).join(); }},
    {"a file that is not there",
     [](const std::string& path) { CloseDescriptor(open((path + ".missing").c_str(), O_RDONLY)); }},
};

class SeesEachOpen : public testing::TestWithParam<OpenerCase> {
 protected:
  kolv_test::TemporaryDirectory dir_;
};

TEST_P(SeesEachOpen, FromItsCaller) {
  const std::string path = (dir_.path() / "seen.xml").string();
  std::ofstream(path) << "<MergeSet/>";
  std::vector<std::string> seen;
  {
    OpenWatch watch;
    GetParam().open(path);
    seen = watch.Opened();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind(path, 0), 0u) << seen[0];
  // The check that the reader's suites make fails on it.
  EXPECT_FALSE(OpenedExactly(seen, {}));
  EXPECT_TRUE(OpenedExactly(seen, seen));
}
INSTANTIATE_TEST_SUITE_P(Watch, SeesEachOpen, testing::ValuesIn(kOpeners),
                         kolv_test::CaseNameOfRow());

TEST(OpenWatch, SeesASocketAndWhereItConnects) {
  kolv_test::LoopbackListener listener;
  const std::string url = listener.Url("");  // http://127.0.0.1:PORT/
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1))));
  OpenWatch watch;
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(connection, 0);
  EXPECT_EQ(connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(connection);
  const std::string hostAndPort =
      url.substr(std::string("http://").size(), url.size() - std::string("http:///").size());
  EXPECT_EQ(watch.Opened(), (std::vector<std::string>{"socket", "connect " + hostAndPort}));
}

TEST(OpenWatch, SeesNothingBeforeItStartsOrAfterItEnds) {
  kolv_test::TemporaryDirectory dir;
  const std::string before = (dir.path() / "before").string(),
                    during = (dir.path() / "during").string(),
                    after = (dir.path() / "after").string();
  std::ofstream{before};
  std::vector<std::string> seen;
  {
    OpenWatch first;
    std::ofstream{during};
    EXPECT_THROW(OpenWatch second, std::logic_error);
    seen = first.Opened();
  }
  std::ofstream{after};
  EXPECT_EQ(seen, std::vector<std::string>{during});
  OpenWatch next;
  EXPECT_TRUE(next.Opened().empty());
}
#else
TEST(OpenWatch, SeesWhatIsOpened) {
  GTEST_SKIP() << "a program cannot replace a DLL's imports here, so the watch sees nothing";
}
#endif

}  // namespace
