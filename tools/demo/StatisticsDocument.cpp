/*
 * Loads a document from text or from a file and leaves the parsing to StatisticsDocumentReader. A
 * file reaches the parser through a stream buffer that refills one chunk at a time. The buffer
 * remembers a read error, which the parser sees only as an early end, so that loading can refuse
 * the file for the right cause.
 */
#include "StatisticsDocument.h"

#include <istream>
#include <streambuf>

#include "KOLVLocalFile.h"
#include "KOLVVisibleText.h"
#include "StatisticsDocumentReader.h"

namespace {

// The file, in chunks, to the parser: the document is never held whole.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(KOLVLocalFile& file) : file_(file) {}
  bool Failed() const { return failed_; }

 protected:
  int_type underflow() override {
    const long long read = file_.Read(chunk_, sizeof chunk_);
    failed_ = failed_ || read < 0;
    if (read <= 0) {
      return traits_type::eof();
    }
    setg(chunk_, chunk_, chunk_ + read);
    // The conversion goes through unsigned char: a byte 0xFF gives 255, not the -1 that means end
    // of file.
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  KOLVLocalFile& file_;
  char chunk_[64 * 1024];
  bool failed_ = false;
};

}  // namespace

// Index i here is also the index into totals and counts, and bit i of listed.
const char* const StatisticsDocument::kTallyNames[kTallies] = {"read", "created", "discarded",
                                                               "merged", "collapsed"};
const char* const StatisticsDocument::kTargetNames[kTargets] = {"products", "productInstances",
                                                                "geometryObjects"};

std::string StatisticsDocument::Number::Text() const {
  return (negative ? "-" : "") + std::to_string(magnitude);
}

StatisticsDocument StatisticsDocument::FromText(std::string_view text) {
  return StatisticsDocumentReader::FromText(text);
}

StatisticsDocument StatisticsDocument::FromFile(const std::string& path) {
  const std::string shown = KOLVVisibleText(path);
  KOLVLocalFile file(path.c_str(), kMaxBytes);
  if (file.GetStatus() != KOLVLocalFile::Status::kOpen) {
    throw Refused("cannot read " + shown + " (a regular file of at most 256 MiB)");
  }
  FileBuffer buffer(file);
  std::istream input(&buffer);
  try {
    StatisticsDocument document = StatisticsDocumentReader::FromStream(input);
    if (buffer.Failed()) {
      throw Refused("cannot read " + shown);
    }
    return document;
  } catch (const Refused& refused) {
    // A failed read cuts the text short, so the parser's complaint would mislead. The refusal
    // thrown above also lands here and keeps its message.
    if (buffer.Failed()) {
      throw Refused("cannot read " + shown);
    }
    throw Refused(shown + " " + refused.what());
  }
}
