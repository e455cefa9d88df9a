#include "KOLVRulesFileParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "KOLVBoundedDOMLSParser.h"
#include "KOLVEncodingCheck.h"
#include "KOLVParserMemory.h"
#include "KOLVRulesFileLimits.h"
#include "KOLVRulesFileNames.h"
#include "KOLVXmlChText.h"

namespace {

// The report of a file beyond the size limit.
constexpr KOLVXmlChText kTooLargeMessage(
    "the rules file is larger than 2 MiB, the most a rules file may take");
static_assert(KOLVRulesFileLimits::kMaxFileBytes == std::uint64_t{2} << 20, "the message");
// The report of a path that the host string repaired.
constexpr KOLVXmlChText kUnfaithfulPathMessage(
    "the path is not UTF-8, so it may name another file: not opened");

// Thrown out of the parse when the file passes the size limit.
struct FileTooLarge {};
// Thrown out of the parse at the first fault of the bytes.
struct EncodingFault {
  KOLVEncodingCheck::Result result;
};

// The rules file as it is read: from the source (the descriptor that was opened and checked, or
// bytes in memory), and never past the size limit, should the file grow after it was opened.
// Every byte passes the encoding check before the parser sees it, so the parser meets no byte
// that the check refuses: the first fault ends the parse. What the parser leaves unread (it
// stops at a NUL) is read through the check after it, so that the verdict is the same however
// far the parser read.
class CheckedBytes {
 public:
  CheckedBytes(KOLVRulesFileParser::ByteSource& source, KOLVEncodingCheck& check, const XMLCh* name)
      : source_(source), check_(check), name_(name) {}

  std::uint64_t Position() const { return position_; }
  const XMLCh* Name() const { return name_; }

  XMLSize_t Read(XMLByte* const toFill, const XMLSize_t maxToRead) {
    // One byte more than the limit allows tells a file that grew past it.
    const std::uint64_t room = KOLVRulesFileLimits::kMaxFileBytes + 1 - position_;
    const long long read = source_.Read(toFill, maxToRead < room ? maxToRead : room);
    if (read < 0) {
      throw xercesc::XMLPlatformUtilsException(
          __FILE__, __LINE__, xercesc::XMLExcepts::File_CouldNotReadFromFile, name_);
    }
    position_ += static_cast<std::uint64_t>(read);
    if (position_ > KOLVRulesFileLimits::kMaxFileBytes) {
      throw FileTooLarge{};
    }
    const bool good =
        read > 0 ? check_.Feed(toFill, static_cast<std::size_t>(read)) : check_.Finish();
    if (!good) {
      throw EncodingFault{check_.GetResult()};
    }
    ended_ = read == 0;
    return static_cast<XMLSize_t>(read);
  }

  // Reads the rest of the bytes through the check.
  void ReadRest() {
    XMLByte buffer[16384];
    while (!ended_) {
      Read(buffer, sizeof buffer);
    }
  }

 private:
  KOLVRulesFileParser::ByteSource& source_;
  KOLVEncodingCheck& check_;
  const XMLCh* name_;
  std::uint64_t position_ = 0;
  bool ended_ = false;
};

// The rules file as the parser reads it, in the chunks the parser asks for. An element
// sink sees each chunk as the parser does.
class RulesFileStream : public xercesc::BinInputStream {
 public:
  using Sink = KOLVRulesFileParser::ElementSink;

  RulesFileStream(CheckedBytes& bytes, Sink* sink) : bytes_(bytes), sink_(sink) {}

  XMLFilePos curPos() const override { return bytes_.Position(); }
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
    const XMLSize_t read = bytes_.Read(toFill, maxToRead);
    if (sink_ != nullptr && read > 0) {
      sink_->BytesRead(toFill, read);
    }
    return read;
  }
  const XMLCh* getContentType() const override { return nullptr; }

 private:
  CheckedBytes& bytes_;
  Sink* sink_;
};

// The input source of the parse: the bytes under the file's name (for the parser's messages).
class RulesFileSource : public xercesc::InputSource {
 public:
  RulesFileSource(CheckedBytes& bytes, KOLVRulesFileParser::ElementSink* sink,
                  xercesc::MemoryManager* memory)
      : InputSource(bytes.Name(), memory), bytes_(bytes), sink_(sink) {}
  // The parser adopts the stream; it is made from the parser's memory, to which it returns.
  xercesc::BinInputStream* makeStream() const override {
    return new (getMemoryManager()) RulesFileStream(bytes_, sink_);
  }

 private:
  CheckedBytes& bytes_;
  KOLVRulesFileParser::ElementSink* sink_;
};

// The open file as a source.
class FileBytes : public KOLVRulesFileParser::ByteSource {
 public:
  explicit FileBytes(KOLVLocalFile& file) : file_(file) {}
  long long Read(void* buffer, std::size_t size) override { return file_.Read(buffer, size); }

 private:
  KOLVLocalFile& file_;
};

// Bytes in memory as a source, handed out as a file's would be.
class MemoryBytes : public KOLVRulesFileParser::ByteSource {
 public:
  MemoryBytes(const void* bytes, std::size_t size)
      : next_(static_cast<const unsigned char*>(bytes)), left_(size) {}
  long long Read(void* buffer, std::size_t size) override {
    const std::size_t taken = size < left_ ? size : left_;
    if (taken > 0) {
      std::memcpy(buffer, next_, taken);
    }
    next_ += taken;
    left_ -= taken;
    return static_cast<long long>(taken);
  }

 private:
  const unsigned char* next_;
  std::size_t left_;
};

// A source whose first bytes are read ahead, so that a byte order mark can tell the parser the
// encoding before it starts reading; they are handed out first, with what follows them.
class PeekedBytes : public KOLVRulesFileParser::ByteSource {
 public:
  explicit PeekedBytes(KOLVRulesFileParser::ByteSource& source) : source_(source) {
    while (size_ < sizeof head_ && !failed_) {
      const long long read = source_.Read(head_ + size_, sizeof head_ - size_);
      failed_ = read < 0;
      if (read <= 0) {
        break;
      }
      size_ += static_cast<std::size_t>(read);
    }
  }
  // The encoding that a byte order mark names, or null.
  const char* ByteOrderMark() const { return KOLVEncodingCheck::ByteOrderMark(head_, size_); }

  long long Read(void* buffer, std::size_t size) override {
    const std::size_t given = size < size_ - taken_ ? size : size_ - taken_;
    if (given > 0) {
      std::memcpy(buffer, head_ + taken_, given);
      taken_ += given;
    }
    if (given == size) {
      return static_cast<long long>(given);
    }
    const long long read =
        failed_ ? -1 : source_.Read(static_cast<unsigned char*>(buffer) + given, size - given);
    // A failure after the first bytes is told at the next read.
    return read < 0 ? (given > 0 ? static_cast<long long>(given) : -1)
                    : static_cast<long long>(given) + read;
  }

 private:
  KOLVRulesFileParser::ByteSource& source_;
  unsigned char head_[KOLVEncodingCheck::kStartBytes];
  std::size_t size_ = 0;
  std::size_t taken_ = 0;
  bool failed_ = false;
};

// Keeps the first fatal error and stops the parse there; warnings and errors go on. Records
// without allocating, so that recording cannot fail inside the parse.
class FatalErrorRecorder : public xercesc::DOMErrorHandler {
 public:
  bool handleError(const xercesc::DOMError& error) override {
    if (error.getSeverity() != xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR) {
      return true;
    }
    if (!met_) {
      met_ = true;
      first_.kind = KOLVRulesFileParser::Failure::Kind::kMessage;
      const xercesc::DOMLocator* where = error.getLocation();
      first_.located = true;
      first_.line = where ? where->getLineNumber() : 0;
      first_.column = where ? where->getColumnNumber() : 0;
      first_.message = KOLVUtf8Text::Prefix(error.getMessage());
    }
    return false;
  }
  const KOLVRulesFileParser::Failure* Get() const { return met_ ? &first_ : nullptr; }

 private:
  bool met_ = false;
  KOLVRulesFileParser::Failure first_;
};

// Answers no resource request (DTD, entity, schema); with default resolution off, Xerces then
// fails the reference instead of opening it.
class RefusingResolver : public xercesc::DOMLSResourceResolver {
 public:
  xercesc::DOMLSInput* resolveResource(const XMLCh* /*resourceType*/, const XMLCh* /*namespaceUri*/,
                                       const XMLCh* /*publicId*/, const XMLCh* /*systemId*/,
                                       const XMLCh* /*baseUri*/) override {
    return nullptr;
  }
};

// The rules-file DOM parser, made directly rather than through createLSParser so that the
// document handlers can be watched: each element made is told to the sink, if any, with
// the scanner's position.
class WatchedParser : public KOLVBoundedDOMLSParser {
 public:
  WatchedParser(KOLVParserMemory& memory, const KOLVEncodingCheck& source,
                KOLVRulesFileParser::ElementSink* sink)
      : KOLVBoundedDOMLSParser(&memory, source), memory_(memory), sink_(sink) {}

  // The file's size, for the caps from the root element on.
  void SetFileBytes(std::uintmax_t fileBytes) { fileBytes_ = fileBytes; }

  void startElement(const xercesc::XMLElementDecl& declaration, const unsigned int uriId,
                    const XMLCh* const prefix,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                    const XMLSize_t attributeCount, const bool isEmpty,
                    const bool isRoot) override {
    // The node the element is appended to; read here, as asking the element for its parent
    // costs a dynamic_cast in Xerces.
    const xercesc::DOMNode* parent = fCurrentParent;
    if (isRoot) {
      // The DOCTYPE is read: every expansion from here on is counted.
      memory_.SetCaps(KOLVRulesFileParser::MemoryCapFor(fileBytes_),
                      KOLVRulesFileParser::ContentAllocationCapFor(fileBytes_));
    }
    KOLVBoundedDOMLSParser::startElement(declaration, uriId, prefix, attributes, attributeCount,
                                         isEmpty, isRoot);
    // The element just made is the current node, for an empty element too (its end moves
    // the parent back, not the current node).
    if (sink_ != nullptr) {
      const Position at = Where();
      sink_->ElementMade(*static_cast<const xercesc::DOMElement*>(getCurrentNode()), *parent,
                         at.line, at.column);
    }
  }

 private:
  KOLVParserMemory& memory_;
  std::uintmax_t fileBytes_ = 0;
  KOLVRulesFileParser::ElementSink* sink_;
};

struct Release {
  void operator()(xercesc::DOMLSParser* parser) const { parser->release(); }
};

}  // namespace

// The parser and what it uses, made together. Everything Xerces makes for the parse comes
// from memory, which frees what Xerces loses on an allocation failure (the input stream, for
// one).
class KOLVRulesFileParser::State {
 public:
  // Throws what making the parser throws.
  State(const KOLVEncodingCheck& check, ElementSink* sink)
      : parser(new (&memory) WatchedParser(memory, check, sink)) {
    using xercesc::XMLUni;
    xercesc::DOMConfiguration* config = parser->getDomConfig();
    // Nothing outside the file is read: no external DTD subset, no schema, no XInclude, and
    // every other external entity is refused (the resolver answers nothing and Xerces may not
    // fall back on opening the system id itself).
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(XMLUni::fgXercesLoadSchema, false);
    config->setParameter(XMLUni::fgXercesSchema, false);
    config->setParameter(XMLUni::fgDOMValidate, false);
    config->setParameter(XMLUni::fgDOMValidateIfSchema, false);
    config->setParameter(XMLUni::fgXercesDoXInclude, false);
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    config->setParameter(XMLUni::fgDOMResourceResolver, &resolver);
    // Rules files use no namespaces; with namespace processing on, parse time grows with the
    // square of the nesting depth. Element names are compared as written either way.
    config->setParameter(XMLUni::fgDOMNamespaces, false);
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    config->setParameter(XMLUni::fgXercesSecurityManager, &security);
    config->setParameter(XMLUni::fgDOMErrorHandler, &errors);
  }

  // Declared before the parser, which uses them until it is released.
  KOLVParserMemory memory{MemoryCapFor(0), AllocationCapFor(0)};  // until the size is known
  xercesc::SecurityManager security;
  FatalErrorRecorder errors;
  RefusingResolver resolver;
  std::unique_ptr<xercesc::DOMLSParser, Release> parser;
};

// Entity references are bounded by the text they make; Xerces' count of expansions stays as
// a backstop. A 2 MiB file holds at most 699,050 references and the text bound leaves room for
// 349,525 more inside entities' text and 1,048,576 in attribute values that each make a
// character: kEntityExpansionLimit lies above all of them together. Xerces' own default
// (50,000) would refuse such files sooner, and lets a short file expand one long entity into
// gigabytes.
//
// A load of rules takes 14 to 18 bytes of memory per byte of file (1.9 MB of 16,000 rules:
// 29 MB), a file within every bound at most 40 (64 attributes on each element), and a parser
// with a tiny document about 0.4 MB; at the size limit the cap is 88 MB. The smaller the base,
// the sooner a short file that expands entity values in attribute defaults and parameter
// entities (which escape every count) fails.
//
// A parse allocates little beyond what it keeps (measured: at most 1.4 times its peak), but
// every entity expansion allocates and frees a reader of some 166 kB. Entity values expanded
// in the DOCTYPE thus made Xerces allocate 127 GB, for seconds, before 8 MB were in use.
// Capping what is allocated stops them within milliseconds, and leaves room for a thousand
// expansions in the DOCTYPE, far more than a rules file makes there.
std::size_t KOLVRulesFileParser::MemoryCapFor(std::uintmax_t fileBytes) {
  const std::uintmax_t limit = (SIZE_MAX - kBaseMemoryCap) / kMemoryCapPerFileByte;
  return kBaseMemoryCap +
         static_cast<std::size_t>(fileBytes < limit ? fileBytes : limit) * kMemoryCapPerFileByte;
}

namespace {

std::size_t AllocationCap(std::size_t inUse, std::size_t allowance) {
  const std::size_t most = (SIZE_MAX - allowance) / KOLVRulesFileParser::kAllocatedPerCap;
  return (inUse < most ? inUse : most) * KOLVRulesFileParser::kAllocatedPerCap + allowance;
}

}  // namespace

std::size_t KOLVRulesFileParser::AllocationCapFor(std::uintmax_t fileBytes) {
  return AllocationCap(MemoryCapFor(fileBytes), kExpansionAllowance);
}

std::size_t KOLVRulesFileParser::ContentAllocationCapFor(std::uintmax_t fileBytes) {
  return AllocationCap(MemoryCapFor(fileBytes), kContentExpansionAllowance);
}

KOLVRulesFileParser::KOLVRulesFileParser() = default;
KOLVRulesFileParser::~KOLVRulesFileParser() = default;

xercesc::DOMLSParser* KOLVRulesFileParser::GetParser() const {
  return state_ ? state_->parser.get() : nullptr;
}

template <typename Body>
KOLVRulesFileParser::Outcome KOLVRulesFileParser::Guarded(Body parse) noexcept {
  try {
    if (xercesc::DOMImplementationRegistry::getDOMImplementation(kolv_names::kLoadSaveFeature) ==
        nullptr) {
      return Outcome::kNoImplementation;
    }
    // The parser is made first: a reader that got this far is used, whatever the file.
    state_ = std::make_unique<State>(check_, sink_);
    parse();
  } catch (const FileTooLarge&) {
    RecordFailure(kTooLargeMessage);
  } catch (const EncodingFault& fault) {
    const KOLVEncodingCheck::Result& result = fault.result;
    if (result.fault == KOLVEncodingCheck::Fault::kTooManyAttributes) {
      RecordBound(KOLVRulesFileLimits::Bound::kAttributesPerElement, result.line, result.column);
    } else {
      RecordFault(KOLVEncodingCheck::Describe(result.fault), result.line, result.column);
    }
  } catch (const xercesc::XMLException& e) {
    RecordFailure(e.getMessage());
  } catch (const xercesc::DOMException& e) {
    RecordFailure(e.getMessage());
  } catch (const KOLVBoundedDOMLSParser::BoundPassed& passed) {
    RecordBound(passed.bound, passed.line, passed.column);
  } catch (const xercesc::OutOfMemoryException&) {
    // The last line of defence: the bounds of the format keep every rules file well below it.
    RecordFault("the rules file needs more parser memory than allowed for its size", 0, 0);
  } catch (...) {
    failure_ = Failure{};
    failure_.kind = Failure::Kind::kUnexpected;
  }
  return document_ != nullptr ? Outcome::kParsed : Outcome::kRefused;
}

KOLVRulesFileParser::Outcome KOLVRulesFileParser::Parse(const char* path,
                                                        bool repairedPath) noexcept {
  return Guarded([&] {
    if (repairedPath) {
      RefuseUnopened(KOLVLocalFile::Status::kUnfaithfulPath, path);
      return;
    }
    KOLVLocalFile file(path, KOLVRulesFileLimits::kMaxFileBytes);
    if (file.GetStatus() != KOLVLocalFile::Status::kOpen) {
      RefuseUnopened(file.GetStatus(), path);
      return;
    }
    FileBytes bytes(file);
    ParseSource(bytes, file.Size(), path);
  });
}

KOLVRulesFileParser::Outcome KOLVRulesFileParser::MakeParser() noexcept {
  return Guarded([] {});
}

KOLVRulesFileParser::Outcome KOLVRulesFileParser::ParseBytes(const void* bytes, std::size_t size,
                                                             const char* name) noexcept {
  return Guarded([&] {
    if (size > KOLVRulesFileLimits::kMaxFileBytes) {
      RecordFailure(kTooLargeMessage);
      return;
    }
    MemoryBytes source(bytes, size);
    ParseSource(source, size, name);
  });
}

void KOLVRulesFileParser::RefuseUnopened(KOLVLocalFile::Status status, const char* path) {
  switch (status) {
    case KOLVLocalFile::Status::kUnfaithfulPath:
      RecordFailure(kUnfaithfulPathMessage);
      break;
    case KOLVLocalFile::Status::kTooLarge:
      RecordFailure(kTooLargeMessage);
      break;
    default: {
      // Xerces' own message, as when it fails to open a file itself.
      const xercesc::TranscodeFromStr name(reinterpret_cast<const XMLByte*>(path),
                                           std::strlen(path), "UTF-8");
      RecordFailure(xercesc::XMLPlatformUtilsException(
                        __FILE__, __LINE__, xercesc::XMLExcepts::File_CouldNotOpenFile, name.str())
                        .getMessage());
      failure_.unopened = status == KOLVLocalFile::Status::kCannotOpen;
    }
  }
}

void KOLVRulesFileParser::ParseSource(ByteSource& bytes, std::uint64_t size, const char* path) {
  // The file is read here rather than by parseURI, which would take a path such as
  // "http://host/rules.xml" for a URL and fetch it, and would pass the name through the
  // locale's code page instead of reading it as UTF-8.
  KOLVParserMemory& memory = state_->memory;
  memory.SetCaps(MemoryCapFor(size), AllocationCapFor(size));
  static_cast<WatchedParser*>(state_->parser.get())->SetFileBytes(size);  // made as one
  if (sink_ != nullptr) {
    sink_->Opened(size);
  }
  const xercesc::TranscodeFromStr name(reinterpret_cast<const XMLByte*>(path), std::strlen(path),
                                       "UTF-8", &memory);
  PeekedBytes peeked(bytes);
  CheckedBytes checked(peeked, check_, name.str());
  RulesFileSource source(checked, sink_, &memory);
  if (const char* mark = peeked.ByteOrderMark()) {
    // The mark decides: an encoding given to the source makes Xerces read the file in it and
    // pass over what the declaration names, which the check has judged (a declared 8-bit
    // encoding gives way to the mark; a 16- or 32-bit one that contradicts it is refused).
    const xercesc::TranscodeFromStr encoding(reinterpret_cast<const XMLByte*>(mark),
                                             std::strlen(mark), "UTF-8", &memory);
    source.setEncoding(encoding.str());
  }
  xercesc::Wrapper4InputSource input(&source, false, &memory);
  const xercesc::DOMDocument* document = state_->parser->parse(&input);
  if (const Failure* fatal = state_->errors.Get()) {
    failure_ = *fatal;
    RefuseOddBytes();
    return;
  }
  checked.ReadRest();
  document_ = document;
}

void KOLVRulesFileParser::RefuseOddBytes() {
  // The parser stops at a NUL, and drops half a UTF-16 code unit at the end; in a file it
  // refuses, that is what is wrong, rather than the end of input it met.
  using Check = KOLVEncodingCheck;
  for (const auto& [oddity, fault] :
       {std::pair{Check::Oddity::kNulPadding, Check::Fault::kNulByte},
        {Check::Oddity::kStrayUtf16Byte, Check::Fault::kOddUtf16Length}}) {
    const Check::Result& at = check_.GetOddity(oddity);
    if (at.line != 0) {
      RecordFault(Check::Describe(fault), at.line, at.column);
      return;
    }
  }
}

void KOLVRulesFileParser::RecordFault(const char* ascii, std::uint64_t line, std::uint64_t column) {
  XMLCh text[KOLVUtf8Text::kCapacity];
  std::size_t i = 0;
  for (; ascii[i] != '\0' && i + 1 < KOLVUtf8Text::kCapacity; ++i) {
    text[i] = static_cast<unsigned char>(ascii[i]);
  }
  text[i] = 0;
  RecordFailure(text);
  failure_.located = line > 0;
  failure_.line = line;
  failure_.column = column;
}

void KOLVRulesFileParser::RecordBound(KOLVRulesFileLimits::Bound bound, std::uint64_t line,
                                      std::uint64_t column) {
  char text[KOLVUtf8Text::kCapacity];
  std::snprintf(text, sizeof text, "the rules file has more than %llu %s",
                static_cast<unsigned long long>(KOLVRulesFileLimits::Limit(bound)),
                KOLVRulesFileLimits::Describe(bound));
  RecordFault(text, line, column);
}

void KOLVRulesFileParser::RecordFailure(const XMLCh* message) {
  failure_ = Failure{};
  failure_.kind = Failure::Kind::kMessage;
  failure_.message = KOLVUtf8Text::Prefix(message);
}
