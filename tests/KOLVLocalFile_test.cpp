// Local files opened once: what the opened file is decides, never a second look at the path;
// paths that may stand for another file, files that are not regular and files beyond the
// limit are refused without being read; what is read is the file that was opened.
#include "KOLVLocalFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "CaseName.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Status = KOLVLocalFile::Status;

constexpr std::uint64_t kLimit = 64;

// The whole content of an open file, read in chunks of `chunk` bytes.
std::string ReadAll(KOLVLocalFile& file, std::size_t chunk) {
  std::string content;
  char buffer[16];
  for (long long read; (read = file.Read(buffer, chunk)) > 0;) {
    content.append(buffer, static_cast<std::size_t>(read));
  }
  return content;
}

class LocalFileTest : public testing::Test {
 protected:
  // Writes `content` to `name` (UTF-8) in the scratch directory; returns its path as UTF-8.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = dir_.path() / fs::u8path(name);
    std::ofstream(path, std::ios::binary) << content;
    return Utf8(path);
  }
  static std::string Utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
  }

  kolv_test::TemporaryDirectory dir_;
};

// A chunk of one byte, one that does not divide the file, and the reader's whole buffer.
class ReadsARegularFileWhole : public LocalFileTest,
                               public testing::WithParamInterface<std::size_t> {};

TEST_P(ReadsARegularFileWhole, InChunksOfAnySize) {
  const std::string content =
      std::string("<MergeSet>\r\n\0\xFF</MergeSet>", 25) + std::string(30, 'x');
  const std::string path = Write(u8"R\u00e8gles.xml", content);
  KOLVLocalFile file(path.c_str(), kLimit);
  ASSERT_EQ(file.GetStatus(), Status::kOpen);
  EXPECT_EQ(file.Size(), content.size());
  EXPECT_EQ(ReadAll(file, GetParam()), content);
}

INSTANTIATE_TEST_SUITE_P(LocalFile, ReadsARegularFileWhole, testing::Values(1, 7, 16),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "Chunk" + std::to_string(info.param);
                         });

TEST_F(LocalFileTest, SizeLimitIsInclusive) {
  EXPECT_EQ(KOLVLocalFile(Write("at.xml", std::string(kLimit, 'a')).c_str(), kLimit).GetStatus(),
            Status::kOpen);
  EXPECT_EQ(
      KOLVLocalFile(Write("past.xml", std::string(kLimit + 1, 'a')).c_str(), kLimit).GetStatus(),
      Status::kTooLarge);
}

// The file read is the file opened, whatever the path names by the time it is read. (Windows
// refuses to replace a file that is open without shared delete access: the read is the same.)
TEST_F(LocalFileTest, ReadsTheOpenedFileAfterThePathWasReplaced) {
  const std::string path = Write("Advanced_Merge.xml", "the file that was opened");
  KOLVLocalFile file(path.c_str(), kLimit);
  ASSERT_EQ(file.GetStatus(), Status::kOpen);
  const std::string other = Write("other.xml", "another file");
  std::error_code replaced;
  fs::rename(fs::u8path(other), fs::u8path(path), replaced);
#if !defined(_WIN32)
  ASSERT_FALSE(replaced) << replaced.message();
#endif
  EXPECT_EQ(ReadAll(file, 16), "the file that was opened");
}

TEST_F(LocalFileTest, RefusesWhatIsNotARegularFile) {
  EXPECT_EQ(KOLVLocalFile(Utf8(dir_.path() / "missing.xml").c_str(), kLimit).GetStatus(),
            Status::kCannotOpen);
  // Windows does not open a directory as a file at all.
  EXPECT_NE(KOLVLocalFile(Utf8(dir_.path()).c_str(), kLimit).GetStatus(), Status::kOpen);
#if defined(_WIN32)
  EXPECT_EQ(KOLVLocalFile("NUL", kLimit).GetStatus(), Status::kNotRegular);
#else
  EXPECT_EQ(KOLVLocalFile(Utf8(dir_.path()).c_str(), kLimit).GetStatus(), Status::kNotRegular);
  EXPECT_EQ(KOLVLocalFile("/dev/zero", kLimit).GetStatus(), Status::kNotRegular);
#endif
}

// Whether a refusal says that nothing is at the path: that decides between a missing file and
// one that is there but cannot be opened.
TEST_F(LocalFileTest, TellsWhetherNothingIsThere) {
  const std::string file = Write("Advanced_Merge.xml", "<MergeSet/>");
  const struct {
    const char* name;
    std::string path;
    bool absent;
  } rows[] = {
      {"missing file", Utf8(dir_.path() / "missing.xml"), true},
      {"file in a missing folder", Utf8(dir_.path() / "missing" / "Advanced_Merge.xml"), true},
      {"name too long for any file", Utf8(dir_.path() / std::string(300, 'n')), true},
      {"file that exists", file, false},
  };
  for (const auto& row : rows) {
    const KOLVLocalFile opened(row.path.c_str(), kLimit);
    EXPECT_EQ(opened.Absent(), row.absent) << row.name;
    EXPECT_EQ(opened.GetStatus() == Status::kOpen, !row.absent) << row.name;
  }
#if !defined(_WIN32)
  // A folder without search right hides what is in it: something may be there.
  if (geteuid() != 0) {
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_write);
    const KOLVLocalFile hidden(file.c_str(), kLimit);
    fs::permissions(dir_.path(), fs::perms::owner_all);
    EXPECT_EQ(hidden.GetStatus(), Status::kCannotOpen);
    EXPECT_FALSE(hidden.Absent());
  }
#endif
}

// A seek makes the next read start anywhere in the file, before or after where reading was.
TEST_F(LocalFileTest, SeekMovesTheNextRead) {
  KOLVLocalFile file(Write("ini.txt", "0123456789").c_str(), kLimit);
  ASSERT_EQ(file.GetStatus(), Status::kOpen);
  EXPECT_EQ(ReadAll(file, 4), "0123456789");
  ASSERT_TRUE(file.Seek(3));
  EXPECT_EQ(ReadAll(file, 16), "3456789");
  ASSERT_TRUE(file.Seek(8));
  EXPECT_EQ(ReadAll(file, 1), "89");
  EXPECT_FALSE(KOLVLocalFile(Utf8(dir_.path() / "missing.xml").c_str(), kLimit).Seek(0));
}

#if defined(_WIN32)
// An editor or a deployment tool may hold the file open for writing while it is read, as the
// runtime's fopen allows.
TEST_F(LocalFileTest, OpensAFileThatAnotherHandleHoldsForWriting) {
  const std::string path = Write("Advanced_Merge.xml", "<MergeSet/>");
  const HANDLE writer =
      CreateFileW(fs::u8path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  KOLVLocalFile file(path.c_str(), kLimit);
  const Status status = file.GetStatus();
  const std::string content = ReadAll(file, 16);
  CloseHandle(writer);
  EXPECT_EQ(status, Status::kOpen);
  EXPECT_EQ(content, "<MergeSet/>");
}
#endif

#if !defined(_WIN32)
// A named pipe without a writer would block a plain open for good.
TEST_F(LocalFileTest, RefusesANamedPipeWithoutWaitingForAWriter) {
  const fs::path pipe = dir_.path() / "Advanced_Merge.xml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(KOLVLocalFile(pipe.c_str(), kLimit).GetStatus(), Status::kNotRegular);
}
#endif

// Paths that the host string may have changed: each names an existing file (where the system
// can make one of that name), and is refused all the same.
struct PathCase {
  const char* name;
  std::string path;  // in the scratch directory
};
const PathCase kUnfaithfulPaths[] = {
    {"byte that is not UTF-8", "rules_\xFF.xml"}, {"Latin-1 letter", "R\xE8gles.xml"},
    {"truncated sequence", "rules_\xE2\x82.xml"}, {"overlong slash", "rules\xC0\xAF.xml"},
    {"surrogate", "rules_\xED\xA0\x80.xml"},
};

std::ostream& operator<<(std::ostream& out, const PathCase& row) {
  return out << row.name;
}

class RefusesAnUnfaithfulPath : public LocalFileTest,
                                public testing::WithParamInterface<PathCase> {};

TEST_P(RefusesAnUnfaithfulPath, ThatNamesAFile) {
  const std::string path = Utf8(dir_.path()) + "/" + GetParam().path;
#if !defined(_WIN32)
  std::ofstream(path, std::ios::binary) << "<MergeSet/>";
  ASSERT_TRUE(fs::exists(path));
#endif
  EXPECT_EQ(KOLVLocalFile(path.c_str(), kLimit).GetStatus(), Status::kUnfaithfulPath);
}
INSTANTIATE_TEST_SUITE_P(LocalFile, RefusesAnUnfaithfulPath, testing::ValuesIn(kUnfaithfulPaths),
                         kolv_test::CaseNameOfRow());

}  // namespace
