// The Xerces DOM parser as rules files are parsed, and the one failure boundary around all
// XML work of a load: finding the implementation, making the parser, opening the file once and
// streaming it into the parse, every byte checked against its encoding on the way. It opens no
// resource but the rules file itself, bounds entity expansion and its own memory, and stops at
// the first fatal error. One object per parse, used by one thread;
// the document belongs to it and lives as long as it does.
#ifndef KOLV_RULES_FILE_PARSER_H
#define KOLV_RULES_FILE_PARSER_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include <xercesc/util/XercesDefs.hpp>

#include "KOLVEncodingCheck.h"
#include "KOLVLocalFile.h"
#include "KOLVRulesFileLimits.h"
#include "KOLVUtf8Text.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMLSParser;
class DOMNode;
XERCES_CPP_NAMESPACE_END

class KOLVRulesFileParser {
 public:
  // Xerces' count of entity expansions, a backstop behind the bound on the text they make
  // (KOLVRulesFileLimits::kMaxEntityText) for references whose text that bound does not see:
  // above every reference a file within the size limit can hold together with those the text
  // bound lets through, so only references that make no text of their own meet it.
  static constexpr XMLSize_t kEntityExpansionLimit = XMLSize_t{1} << 21;
  // Parser memory in use allowed for a file of `fileBytes` bytes: the base and so much a byte
  // of file, room for any file within every bound. The base also bounds what a short file can
  // make the parser expand in the DOCTYPE, where no count sees every expansion.
  static constexpr std::size_t kBaseMemoryCap = std::size_t{8} << 20;
  static constexpr std::size_t kMemoryCapPerFileByte = 40;
  static std::size_t MemoryCapFor(std::uintmax_t fileBytes);
  // All parser memory allocated over the parse of a file of `fileBytes` bytes, freed or not,
  // while the parser reads the DOCTYPE: kAllocatedPerCap times the memory cap, and room for a
  // thousand entity expansions, each of which allocates and frees a reader.
  static constexpr std::size_t kAllocatedPerCap = 8;
  static constexpr std::size_t kExpansionBytes = 256 << 10;  // a reader, with room
  static constexpr std::size_t kExpansionAllowance = 1000 * kExpansionBytes;
  static std::size_t AllocationCapFor(std::uintmax_t fileBytes);
  // The same from the root element on, where every expansion is one that Xerces counts and the
  // text bound sees: room for as many as the expansion limit allows.
  static constexpr std::size_t kContentExpansionAllowance =
      std::size_t{kEntityExpansionLimit} * kExpansionBytes;
  static std::size_t ContentAllocationCapFor(std::uintmax_t fileBytes);

  // How Parse ended.
  enum class Outcome {
    kParsed,            // GetDocument() is the document
    kNoImplementation,  // Xerces offers no "LS" implementation; nothing was read
    kRefused,           // the parse failed; GetFailure() says why
  };
  // Why a parse was refused, ready to be reported: the parser's message, with the line and
  // column of a fatal error in the file.
  struct Failure {
    enum class Kind {
      kSilent,      // the parser made no document and said nothing
      kMessage,     // the parser's message
      kUnexpected,  // an exception of no known type: no message
    };
    Kind kind = Kind::kSilent;
    KOLVUtf8Text message;   // the first 127 bytes of the message
    bool unopened = false;  // the file could not be opened at all (missing, not permitted)
    bool located = false;   // a fatal error in the file, at line and column
    XMLFileLoc line = 0;
    XMLFileLoc column = 0;
  };

  // Told of the size of what is about to be parsed (a file's size when it was opened: the
  // bytes read may end sooner, or be cut at the size limit), of the bytes the parser reads,
  // chunk by chunk as it reads them (each chunk passed the encoding check), and of every
  // element as the parser makes it, with the node it was appended to (its parent, which the
  // DOM never changes afterwards) and the line and column the parser has reached (the end of
  // the element's start tag). For reports that point into the file: they learn it from the one
  // read the parser makes.
  class ElementSink {
   public:
    virtual void Opened(std::uint64_t size) = 0;
    virtual void BytesRead(const unsigned char* bytes, std::size_t size) = 0;
    virtual void ElementMade(const xercesc::DOMElement& element, const xercesc::DOMNode& parent,
                             XMLFileLoc line, XMLFileLoc column) = 0;

   protected:
    ~ElementSink() = default;
  };

  // What a parse reads: the open file, or bytes in memory.
  class ByteSource {
   public:
    // Up to `size` bytes into `buffer`: the number read, 0 at the end, -1 when reading fails.
    virtual long long Read(void* buffer, std::size_t size) = 0;

   protected:
    ~ByteSource() = default;
  };

  // Does no XML work: everything that may fail happens in Parse.
  KOLVRulesFileParser();
  KOLVRulesFileParser(const KOLVRulesFileParser&) = delete;
  KOLVRulesFileParser& operator=(const KOLVRulesFileParser&) = delete;
  ~KOLVRulesFileParser();  // the parser, and with it the document, goes first

  // `sink` (null for none) is told of the elements of the next Parse; it must outlive it.
  void SetElementSink(ElementSink* sink) { sink_ = sink; }

  // Parses the local file at `path` (UTF-8), with a memory cap for its size. The file is opened
  // once (see KOLVLocalFile) and read through what was opened, as the parser asks for it; a
  // path that may name another file, anything but a regular file, and a file of more than
  // KOLVRulesFileLimits::kMaxFileBytes are refused unread. No exception leaves: every failure of
  // the XML work, an allocation failure included, is kRefused.
  // A `repairedPath` (a host string that replaced bytes that were not UTF-8) is refused unopened
  // as well: it may name another file.
  Outcome Parse(const char* path, bool repairedPath = false) noexcept;
  // Makes the parser as Parse does and reads nothing: for a load that refuses its path before
  // it opens anything. kRefused (with no failure) once the parser is made.
  Outcome MakeParser() noexcept;
  // Parses `size` bytes at `bytes` as the content of a rules file named `name` (UTF-8, for
  // the parser's messages only), through the same stream and checks as a file's content:
  // for the fuzz targets and tests, which need no file for each input.
  Outcome ParseBytes(const void* bytes, std::size_t size, const char* name) noexcept;

  // The document of a kParsed parse, valid while this object lives; null otherwise.
  const xercesc::DOMDocument* GetDocument() const { return document_; }
  // The reason of a kRefused parse.
  const Failure& GetFailure() const { return failure_; }
  // The parser, once made (null before and when making it failed), for as long as this object
  // lives.
  xercesc::DOMLSParser* GetParser() const;
  // The check of the file's bytes: the oddities of a kParsed parse, for warnings.
  const KOLVEncodingCheck& GetEncodingCheck() const { return check_; }

 private:
  class State;

  // Runs `parse` inside the one failure boundary; the outcome it left.
  template <typename Body>
  Outcome Guarded(Body parse) noexcept;
  void RefuseUnopened(KOLVLocalFile::Status status, const char* path);
  void ParseSource(ByteSource& source, std::uint64_t size, const char* name);
  // A parse the parser refused in a file whose bytes were odd: the oddity is the reason.
  void RefuseOddBytes();
  void RecordFailure(const XMLCh* message);
  // A failure of the file found here rather than by Xerces: `ascii` with its line and column
  // (none when line is 0).
  void RecordFault(const char* ascii, std::uint64_t line, std::uint64_t column);
  // A file past `bound`, at line and column.
  void RecordBound(KOLVRulesFileLimits::Bound bound, std::uint64_t line, std::uint64_t column);

  ElementSink* sink_ = nullptr;
  std::unique_ptr<State> state_;  // null until Parse; the parser's memory and settings
  KOLVEncodingCheck check_;
  const xercesc::DOMDocument* document_ = nullptr;
  Failure failure_;
};

#endif
