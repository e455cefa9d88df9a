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

#if !defined(_WIN32)
#include <sys/stat.h>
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
