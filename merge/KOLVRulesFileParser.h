// Internal to the library (and to its benchmark, which times a bare parse with the very same
// settings): the Xerces DOM parser as rules files are parsed. It opens no resource but the
// rules file itself, bounds entity expansion and its own memory, and stops at the first fatal
// error. One object per parse, used by one thread; the document belongs to it.
#ifndef KOLV_RULES_FILE_PARSER_H
#define KOLV_RULES_FILE_PARSER_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/XMLUni.hpp>

class KOLVRulesFileParser {
 public:
  // The first fatal error the parser met, where it met it.
  struct FatalError {
    std::u16string message;
    XMLFileLoc line = 0;
    XMLFileLoc column = 0;
  };

  // Rules files use no entities, so a few hundred expansions are plenty; Xerces' own default
  // (50,000) lets a short file expand one long entity into gigabytes.
  static constexpr XMLSize_t kEntityExpansionLimit = 1000;
  // Parser memory allowed for a file of `fileBytes` bytes. A rules file needs 18 to 21 bytes
  // of parser memory per byte of file (12 MB of 100,000 rules: 218 MB; 17.8 MB: about 370 MB),
  // and a parser with a tiny document about 0.4 MB; the cap leaves twice that room. The base
  // also bounds what a short file can make the parser expand (entity values in attribute
  // defaults and parameter entities escape the expansion limit): the smaller it is, the
  // sooner such a file fails.
  static constexpr std::size_t kBaseMemoryCap = std::size_t{8} << 20;
  static constexpr std::size_t kMemoryCapPerFileByte = 40;
  static std::size_t MemoryCapFor(std::uintmax_t fileBytes) {
    const std::uintmax_t limit = (SIZE_MAX - kBaseMemoryCap) / kMemoryCapPerFileByte;
    return kBaseMemoryCap +
           static_cast<std::size_t>(fileBytes < limit ? fileBytes : limit) * kMemoryCapPerFileByte;
  }

  // Creates the parser from `implementation`. Throws what createLSParser throws.
  explicit KOLVRulesFileParser(xercesc::DOMImplementationLS& implementation)
      : parser_(implementation.createLSParser(xercesc::DOMImplementationLS::MODE_SYNCHRONOUS,
                                              nullptr, &memory_, nullptr)) {
    using xercesc::XMLUni;
    xercesc::DOMConfiguration* config = parser_->getDomConfig();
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
    config->setParameter(XMLUni::fgDOMResourceResolver, &resolver_);
    // Rules files use no namespaces; with namespace processing on, parse time grows with the
    // square of the nesting depth. Element names are compared as written either way.
    config->setParameter(XMLUni::fgDOMNamespaces, false);
    security_.setEntityExpansionLimit(kEntityExpansionLimit);
    config->setParameter(XMLUni::fgXercesSecurityManager, &security_);
    config->setParameter(XMLUni::fgDOMErrorHandler, &errors_);
  }
  KOLVRulesFileParser(const KOLVRulesFileParser&) = delete;
  KOLVRulesFileParser& operator=(const KOLVRulesFileParser&) = delete;
  ~KOLVRulesFileParser() = default;  // the parser, and with it the document, goes first

  // The parser itself, for as long as this object lives.
  xercesc::DOMLSParser* Get() const { return parser_.get(); }

  // Parses the local file at `path` (UTF-8), with a memory cap for its size. Returns the
  // document, valid while this object lives, or null when the parser met a fatal error (see
  // GetFatalError) or made no document. Exceptions of Xerces pass to the caller: XMLException
  // (also for a path that is not a readable regular file), DOMException, and
  // OutOfMemoryException when the parse needs more memory than the cap.
  const xercesc::DOMDocument* Parse(const char* path) {
    // The file is read here rather than by parseURI, which would take a path such as
    // "http://host/rules.xml" for a URL and fetch it, and would pass the name through the
    // locale's code page instead of reading it as UTF-8.
    // Everything Xerces makes for the parse comes from memory_, which frees what Xerces loses
    // on an allocation failure (the input stream, for one).
    const xercesc::TranscodeFromStr name(reinterpret_cast<const XMLByte*>(path), std::strlen(path),
                                         "UTF-8", &memory_);
    const std::string bytes = ReadRegularFile(path, name.str());
    memory_.SetCap(MemoryCapFor(bytes.size()));
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                      name.str(), false, &memory_);
    xercesc::Wrapper4InputSource input(&source, false, &memory_);
    const xercesc::DOMDocument* document = parser_->parse(&input);
    return errors_.Get() ? nullptr : document;
  }

  // The first fatal error of Parse; null when there was none.
  const FatalError* GetFatalError() const { return errors_.Get(); }

 private:
  // The whole content of the regular file at `path`. Anything else (missing, a directory, a
  // device or pipe that might never end) throws Xerces' could-not-open exception naming it.
  static std::string ReadRegularFile(const char* path, const XMLCh* name) {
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

  // Xerces' memory, counted: an allocation that would take the memory in use above the cap
  // throws OutOfMemoryException, as a Xerces memory manager must. Blocks come from the global
  // operator new, as with Xerces' default manager, so a host's allocator serves the parse too.
  // Every live block is linked, and what Xerces still holds when the parse is over is freed
  // here: Xerces 3.2 leaks on some malformed DTDs (a #PCDATA inside a nested group, as in
  // <!ELEMENT doc ((#PCDATA))>) and on allocation failures, and a bad file must not leak.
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

    // Caps the memory in use at `bytes`, and all memory allocated over the parse at
    // kAllocatedPerCap times that plus what the allowed entity expansions take.
    void SetCap(std::size_t bytes) {
      cap_ = bytes;
      const std::size_t most = (SIZE_MAX - kExpansionAllowance) / kAllocatedPerCap;
      allocatedCap_ = (bytes < most ? bytes : most) * kAllocatedPerCap + kExpansionAllowance;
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

    // A parse allocates little beyond what it keeps (measured: at most 1.4 times its peak),
    // but every entity expansion allocates and frees a reader of some 166 kB. Entity values
    // expanded in attribute defaults and parameter entities, which the expansion limit does
    // not count, thus made Xerces allocate 127 GB, for seconds, before 8 MB were in use.
    // Capping what is allocated stops them within milliseconds, and leaves room for the
    // expansions that the limit allows.
    static constexpr std::size_t kAllocatedPerCap = 8;
    static constexpr std::size_t kExpansionAllowance = kEntityExpansionLimit * (256 << 10);

    std::size_t cap_ = kBaseMemoryCap;
    std::size_t allocatedCap_ = kBaseMemoryCap * kAllocatedPerCap + kExpansionAllowance;
    std::size_t inUse_ = 0;      // never above cap_
    std::size_t allocated_ = 0;  // over the parse; never above allocatedCap_
    Block* live_ = nullptr;      // the blocks not yet deallocated, newest first
  };

  // Keeps the first fatal error and stops the parse there; warnings and errors go on.
  class FatalErrorRecorder : public xercesc::DOMErrorHandler {
   public:
    bool handleError(const xercesc::DOMError& error) override {
      if (error.getSeverity() != xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR) {
        return true;
      }
      if (!first_) {
        first_ = FatalError{};  // not emplace(): clang rejects it for a nested type here
        const xercesc::DOMLocator* where = error.getLocation();
        first_->line = where ? where->getLineNumber() : 0;
        first_->column = where ? where->getColumnNumber() : 0;
        first_->message = error.getMessage() ? error.getMessage() : u"";
      }
      return false;
    }
    const FatalError* Get() const { return first_ ? &*first_ : nullptr; }

   private:
    std::optional<FatalError> first_;
  };

  // Answers no resource request (DTD, entity, schema); with default resolution off, Xerces
  // then fails the reference instead of opening it.
  class RefusingResolver : public xercesc::DOMLSResourceResolver {
   public:
    xercesc::DOMLSInput* resolveResource(const XMLCh* /*resourceType*/,
                                         const XMLCh* /*namespaceUri*/, const XMLCh* /*publicId*/,
                                         const XMLCh* /*systemId*/,
                                         const XMLCh* /*baseUri*/) override {
      return nullptr;
    }
  };

  struct Release {
    void operator()(xercesc::DOMLSParser* parser) const { parser->release(); }
  };

  // Declared before the parser, which uses them until it is released.
  CappedMemory memory_;
  xercesc::SecurityManager security_;
  FatalErrorRecorder errors_;
  RefusingResolver resolver_;
  std::unique_ptr<xercesc::DOMLSParser, Release> parser_;
};

#endif
