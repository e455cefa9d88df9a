#include "KOLVRulesFileParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "KOLVEncodingCheck.h"
#include "KOLVRulesDOMParser.h"
#include "KOLVRulesFileLimits.h"

namespace {

// The whole content of the regular file at `path`. Anything else (missing, a directory, a
// device or pipe that might never end) throws Xerces' could-not-open exception naming it.
std::string ReadRegularFile(const char* path, const XMLCh* name) {
  const std::filesystem::path file = std::filesystem::u8path(path);
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(file, error);
  const std::uintmax_t size = regular ? std::filesystem::file_size(file, error) : 0;
  std::ifstream in;
  if (regular && !error) {
    in.open(file, std::ios::binary);
  }
  std::string bytes(in.is_open() ? static_cast<std::size_t>(size) : 0, '\0');
  if (!in.is_open() || !in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()))) {
    throw xercesc::XMLPlatformUtilsException(__FILE__, __LINE__,
                                             xercesc::XMLExcepts::File_CouldNotOpenFile, name);
  }
  return bytes;
}

// Xerces' memory, counted: an allocation that would take the memory in use above the cap, or
// all memory allocated over the parse above the allocation cap, throws OutOfMemoryException,
// as a Xerces memory manager must. Blocks come from the global operator new, as with Xerces'
// default manager, so a host's allocator serves the parse too. Every live block is linked, and
// what Xerces still holds when the parse is over is freed here: Xerces 3.2 leaks on some
// malformed DTDs (a #PCDATA inside a nested group, as in <!ELEMENT doc ((#PCDATA))>) and on
// allocation failures, and a bad file must not leak.
class CappedMemory : public xercesc::MemoryManager {
 public:
  CappedMemory() = default;
  CappedMemory(const CappedMemory&) = delete;
  CappedMemory& operator=(const CappedMemory&) = delete;
  ~CappedMemory() override {
    while (live_ != nullptr) {
      Block* next = live_->next;
      ::operator delete(live_);
      live_ = next;
    }
  }

  // Caps the memory for a file of `fileBytes` bytes.
  void SetCaps(std::uintmax_t fileBytes) {
    cap_ = KOLVRulesFileParser::MemoryCapFor(fileBytes);
    allocatedCap_ = KOLVRulesFileParser::AllocationCapFor(fileBytes);
  }

  xercesc::MemoryManager* getExceptionMemoryManager() override {
    // Exceptions must still be made once the cap is reached.
    return xercesc::XMLPlatformUtils::fgMemoryManager;
  }
  void* allocate(XMLSize_t size) override {
    if (size > cap_ - inUse_ || size > allocatedCap_ - allocated_ || size > SIZE_MAX - kHeader) {
      throw xercesc::OutOfMemoryException();
    }
    Block* block;
    try {
      block = static_cast<Block*>(::operator new(kHeader + size));
    } catch (const std::bad_alloc&) {
      throw xercesc::OutOfMemoryException();
    }
    *block = Block{nullptr, live_, size};
    if (live_ != nullptr) {
      live_->previous = block;
    }
    live_ = block;
    inUse_ += size;
    allocated_ += size;
    return reinterpret_cast<char*>(block) + kHeader;
  }
  void deallocate(void* p) override {
    if (p == nullptr) {
      return;
    }
    Block* block = reinterpret_cast<Block*>(static_cast<char*>(p) - kHeader);
    (block->previous ? block->previous->next : live_) = block->next;
    if (block->next != nullptr) {
      block->next->previous = block->previous;
    }
    inUse_ -= block->size;
    ::operator delete(block);
  }

 private:
  // Each block starts with this header, padded to keep the block's alignment.
  struct Block {
    Block* previous;
    Block* next;
    std::size_t size;
  };
  static constexpr std::size_t kHeader = (sizeof(Block) + alignof(std::max_align_t) - 1) /
                                         alignof(std::max_align_t) * alignof(std::max_align_t);

  // Until the file's size is known, the caps of an empty file.
  std::size_t cap_ = KOLVRulesFileParser::MemoryCapFor(0);
  std::size_t allocatedCap_ = KOLVRulesFileParser::AllocationCapFor(0);
  std::size_t inUse_ = 0;      // never above cap_
  std::size_t allocated_ = 0;  // over the parse; never above allocatedCap_
  Block* live_ = nullptr;      // the blocks not yet deallocated, newest first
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
// document handlers can be watched: each element made is told to the observer, if any, with
// the scanner's position.
class ObservedParser : public KOLVRulesDOMParser {
 public:
  ObservedParser(xercesc::MemoryManager* memory, KOLVRulesFileParser::ElementObserver* observer)
      : KOLVRulesDOMParser(memory), observer_(observer) {}

  void startElement(const xercesc::XMLElementDecl& declaration, const unsigned int uriId,
                    const XMLCh* const prefix,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes,
                    const XMLSize_t attributeCount, const bool isEmpty,
                    const bool isRoot) override {
    KOLVRulesDOMParser::startElement(declaration, uriId, prefix, attributes, attributeCount,
                                     isEmpty, isRoot);
    // The element just made is the current node, for an empty element too (its end moves
    // the parent back, not the current node).
    if (observer_ != nullptr) {
      const xercesc::Locator* at = getScanner()->getLocator();
      observer_->ElementMade(*static_cast<const xercesc::DOMElement*>(getCurrentNode()),
                             at->getLineNumber(), at->getColumnNumber());
    }
  }

 private:
  KOLVRulesFileParser::ElementObserver* observer_;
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
  explicit State(ElementObserver* observer)
      : parser(new (&memory) ObservedParser(&memory, observer)) {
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
  CappedMemory memory;
  xercesc::SecurityManager security;
  FatalErrorRecorder errors;
  RefusingResolver resolver;
  std::unique_ptr<xercesc::DOMLSParser, Release> parser;
};

std::size_t KOLVRulesFileParser::MemoryCapFor(std::uintmax_t fileBytes) {
  const std::uintmax_t limit = (SIZE_MAX - kBaseMemoryCap) / kMemoryCapPerFileByte;
  return kBaseMemoryCap +
         static_cast<std::size_t>(fileBytes < limit ? fileBytes : limit) * kMemoryCapPerFileByte;
}

std::size_t KOLVRulesFileParser::AllocationCapFor(std::uintmax_t fileBytes) {
  const std::size_t inUse = MemoryCapFor(fileBytes);
  const std::size_t most = (SIZE_MAX - kExpansionAllowance) / kAllocatedPerCap;
  return (inUse < most ? inUse : most) * kAllocatedPerCap + kExpansionAllowance;
}

KOLVRulesFileParser::KOLVRulesFileParser() = default;
KOLVRulesFileParser::~KOLVRulesFileParser() = default;

xercesc::DOMLSParser* KOLVRulesFileParser::GetParser() const {
  return state_ ? state_->parser.get() : nullptr;
}

KOLVRulesFileParser::Outcome KOLVRulesFileParser::Parse(const char* path) noexcept {
  try {
    if (xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS") == nullptr) {
      return Outcome::kNoImplementation;
    }
    state_ = std::make_unique<State>(observer_);
    ParseFile(path);
  } catch (const xercesc::XMLException& e) {
    RecordFailure(e.getMessage());
  } catch (const xercesc::DOMException& e) {
    RecordFailure(e.getMessage());
  } catch (const KOLVRulesDOMParser::BoundPassed& passed) {
    char text[KOLVUtf8Text::kCapacity];
    std::snprintf(text, sizeof text, "the rules file has more than %llu %s",
                  static_cast<unsigned long long>(KOLVRulesFileLimits::Limit(passed.bound)),
                  KOLVRulesFileLimits::Describe(passed.bound));
    RecordFault(text, passed.line, passed.column);
  } catch (const xercesc::OutOfMemoryException&) {
    // The last line of defence: the bounds of the format keep every rules file well below it.
    RecordFault("the rules file needs more parser memory than allowed for its size", 0, 0);
  } catch (...) {
    failure_ = Failure{};
    failure_.kind = Failure::Kind::kUnexpected;
  }
  return document_ != nullptr ? Outcome::kParsed : Outcome::kRefused;
}

void KOLVRulesFileParser::ParseFile(const char* path) {
  // The file is read here rather than by parseURI, which would take a path such as
  // "http://host/rules.xml" for a URL and fetch it, and would pass the name through the
  // locale's code page instead of reading it as UTF-8.
  CappedMemory& memory = state_->memory;
  const xercesc::TranscodeFromStr name(reinterpret_cast<const XMLByte*>(path), std::strlen(path),
                                       "UTF-8", &memory);
  const std::string bytes = ReadRegularFile(path, name.str());
  const KOLVEncodingCheck::Result check = KOLVEncodingCheck::Check(bytes.data(), bytes.size());
  if (!check.Ok()) {
    RecordFault(KOLVEncodingCheck::Describe(check.fault), check.line, check.column);
    return;
  }
  memory.SetCaps(bytes.size());
  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                    name.str(), false, &memory);
  xercesc::Wrapper4InputSource input(&source, false, &memory);
  const xercesc::DOMDocument* document = state_->parser->parse(&input);
  if (const Failure* fatal = state_->errors.Get()) {
    failure_ = *fatal;
  } else {
    document_ = document;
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

void KOLVRulesFileParser::RecordFailure(const XMLCh* message) {
  failure_ = Failure{};
  failure_.kind = Failure::Kind::kMessage;
  failure_.message = KOLVUtf8Text::Prefix(message);
}
