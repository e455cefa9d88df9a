#include "PlantModelReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "KOLVLocalFile.h"
#include "KOLVXercesInit.h"
#include "ModelBytesCheck.h"
#include "ModelLimits.h"
#include "ModelParserMemory.h"
#include "ModelPrologue.h"

namespace {

namespace xml = XERCES_CPP_NAMESPACE;

// A name of the schema as the parser hands names out.
class XmlName {
 public:
  explicit XmlName(const char* name)
      : text_(reinterpret_cast<const XMLByte*>(name), std::strlen(name), "UTF-8") {}
  const XMLCh* get() const { return text_.str(); }
  bool Is(const XMLCh* name) const { return xml::XMLString::equals(name, text_.str()); }

 private:
  xml::TranscodeFromStr text_;
};

// Appends `text` as UTF-8. A lone surrogate has no UTF-8 form: rather than let it become
// another character, the model is refused.
void AppendUtf8(const XMLCh* text, std::string& out) {
  // A run of ASCII at once: most of a model's names and values are nothing else.
  const XMLCh* end = text;
  while (*end != 0 && *end < 0x80) {
    ++end;
  }
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(end - text));
  std::copy(text, end, out.begin() + static_cast<std::ptrdiff_t>(at));
  for (text = end; *text != 0; ++text) {
    unsigned long c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c > 0xDBFF || text[1] < 0xDC00 || text[1] > 0xDFFF) {
        throw PlantModelReader::Error("a value holds a lone surrogate (no character)");
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned long>(*++text) - 0xDC00);
    }
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8(const XMLCh* text) {
  std::string out;
  if (text != nullptr) {
    AppendUtf8(text, out);
  }
  return out;
}

// What an open element is to the items: an item, the GenericAttributes group of one, or
// neither. One byte an open element, so that deep nesting costs little.
enum class Frame : char { kItem, kGroup, kOther };

// Counts the names that are not copied, in `counts`: a model's items mostly repeat the names
// of the item before at the same place, so most are counted at the entry last counted there,
// compared as the parser hands them, without a transcoding or a look-up.
class UncopiedCount {
 public:
  explicit UncopiedCount(std::map<std::string, unsigned long long>* counts) : counts_(counts) {}

  void Count(const XMLCh* name, std::size_t place) {
    if (counts_ == nullptr) {
      return;
    }
    if (place >= hints_.size()) {
      hints_.resize(place + 1);
    }
    Hint& hint = hints_[place];
    if (hint.count != nullptr && xml::XMLString::equals(name, hint.name.data())) {
      ++*hint.count;
      return;
    }
    const std::string text = Utf8(name);
    auto found = counts_->find(text);
    if (found == counts_->end()) {
      if (counts_->size() == PlantModelReader::kUncopiedNames) {
        return;
      }
      found = counts_->emplace(text, 0).first;
    }
    ++found->second;
    hint.count = &found->second;
    hint.name.assign(name, name + xml::XMLString::stringLen(name) + 1);
  }

 private:
  struct Hint {
    std::vector<XMLCh> name;  // with its terminating 0
    unsigned long long* count = nullptr;
  };
  std::map<std::string, unsigned long long>* counts_;
  std::vector<Hint> hints_;  // by place among the item's uncopied names
};

// The names of the attributes to copy into the items; all of them when made from null.
class CopiedNames {
 public:
  explicit CopiedNames(const PlantModelReader::Names* names) : all_(names == nullptr) {
    if (names != nullptr) {
      for (const std::string& name : *names) {
        names_.emplace_back(std::make_unique<XmlName>(name.c_str()), name);
      }
    }
  }

  // Whether `name` is copied; when it is, `out` becomes its UTF-8 form (a copy of the name as
  // it was asked for, not transcoded again).
  bool Copy(const XMLCh* name, std::string& out) const {
    if (all_) {
      out.clear();
      AppendUtf8(name, out);
      return true;
    }
    for (const auto& [copied, text] : names_) {
      if (copied->get()[0] == name[0] && copied->Is(name)) {
        out = text;
        return true;
      }
    }
    return false;
  }

 private:
  bool all_;
  // Each name transcoded once, beside its UTF-8 form.
  std::vector<std::pair<std::unique_ptr<XmlName>, std::string>> names_;
};

// The text that entities make, counted against ModelLimits::kMaxEntityText. In content the
// parser announces each reference, nested ones too, before it reads the entity: each counts
// the entity's text as declared (its own references written out, so a little more than it
// makes). In an attribute value it announces none, so what the values of the start tags hold
// beyond every byte read so far counts: no file can write more characters than its bytes.
// Without a document type declaration there is neither an entity nor a default to count, and
// the values are not counted at all (a pass over every value of a model of gigabytes).
class EntityText {
 public:
  EntityText(const std::uint64_t& bytesRead, bool withDoctype)
      : bytesRead_(bytesRead), withDoctype_(withDoctype) {}

  void Declare(const XMLCh* name, const XMLCh* value) {
    declared_[Utf8(name)] = xml::XMLString::stringLen(value);
  }

  void Referenced(const XMLCh* name) {
    const auto found = declared_.find(Utf8(name));
    if (found != declared_.end()) {
      content_ += found->second;
      Enforce();
    }
  }

  void Attributes(const xml::Attributes& attributes) {
    if (!withDoctype_) {
      return;
    }
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
      values_ += xml::XMLString::stringLen(attributes.getValue(i));
    }
    Enforce();
  }

 private:
  void Enforce() const {
    const std::uint64_t beyond = values_ > bytesRead_ ? values_ - bytesRead_ : 0;
    if (content_ + beyond > ModelLimits::kMaxEntityText) {
      throw PlantModelReader::Error("entities make more than " +
                                    std::to_string(ModelLimits::kMaxEntityText) +
                                    " characters of text, the bound of a model");
    }
  }

  const std::uint64_t& bytesRead_;
  const bool withDoctype_;
  std::map<std::string, std::uint64_t> declared_;  // each entity's declared length, by name
  std::uint64_t content_ = 0;                      // entity text read in content
  std::uint64_t values_ = 0;                       // characters of every attribute value so far
};

class ItemCollector : public xml::DefaultHandler {
 public:
  ItemCollector(const PlantModelReader::ItemHandler& onItem, const CopiedNames& copied,
                PlantModelReader::Uncopied* uncopied, ModelParserMemory& memory,
                const std::uint64_t& bytesRead, bool withDoctype)
      : onItem_(onItem),
        copied_(copied),
        uncopiedOwn_(uncopied != nullptr ? &uncopied->own : nullptr),
        uncopiedGeneric_(uncopied != nullptr ? &uncopied->generic : nullptr),
        memory_(memory),
        entityText_(bytesRead, withDoctype) {}

  void setDocumentLocator(const xml::Locator* const locator) override { locator_ = locator; }

  void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                    const xml::Attributes& attributes) override {
    if (frames_.empty() && !plantModel_.Is(qname)) {
      throw PlantModelReader::NotAModel("its root element is " + Utf8(qname) + ", not PlantModel");
    }
    if (frames_.size() == ModelLimits::kMaxNestingDepth) {
      throw PlantModelReader::Error("its elements nest more than " +
                                    std::to_string(ModelLimits::kMaxNestingDepth) +
                                    " deep, the bound of a model" + At());
    }
    try {
      entityText_.Attributes(attributes);
      frames_.push_back(Start(qname, attributes));
    } catch (const PlantModelReader::Error& error) {
      throw PlantModelReader::Error(std::string(error.what()) + At());
    }
  }

  void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
    if (frames_.back() == Frame::kItem) {
      ++items_;
      onItem_(open_[--openCount_]);
    }
    frames_.pop_back();
  }

  // Only the internal subset is read, so every entity that a reference can name is declared
  // here, before the root element. Once one is, blocks have the small bound again: a value
  // made by references is gathered whole before startElement can count it.
  void internalEntityDecl(const XMLCh* const name, const XMLCh* const value) override {
    if (name[0] != xml::chPercent) {
      entityText_.Declare(name, value);
      memory_.CapBlocks(ModelLimits::kMaxBlock);
    }
  }
  void startEntity(const XMLCh* const name) override { entityText_.Referenced(name); }

  void fatalError(const xml::SAXParseException& error) override {
    throw PlantModelReader::Error(Utf8(error.getMessage()) + " (line " +
                                  std::to_string(error.getLineNumber()) + ")");
  }
  void error(const xml::SAXParseException& problem) override { fatalError(problem); }

  // The items handed out so far.
  unsigned long long Items() const { return items_; }

 private:
  Frame Start(const XMLCh* qname, const xml::Attributes& attributes) {
    if (attributes.getValue(componentClass_.get()) != nullptr) {
      OpenItem(qname, attributes);
      return Frame::kItem;
    }
    if (genericAttribute_.Is(qname)) {
      AddGeneric(attributes);
    } else if (genericAttributes_.Is(qname) && Parent() == Frame::kItem) {
      return Frame::kGroup;
    }
    return Frame::kOther;
  }

  Frame Parent() const { return frames_.empty() ? Frame::kOther : frames_.back(); }

  // The item's slot is reused from earlier items of the same depth, keeping its buffers.
  void OpenItem(const XMLCh* qname, const xml::Attributes& attributes) {
    if (openCount_ == open_.size()) {
      open_.emplace_back();
    }
    PlantItem& item = open_[openCount_++];
    item.element.clear();
    AppendUtf8(qname, item.element);
    item.generic.clear();
    std::size_t kept = 0;
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
      if (kept == item.attributes.size()) {
        item.attributes.emplace_back();
      }
      auto& [name, value] = item.attributes[kept];
      if (copied_.Copy(attributes.getQName(i), name)) {
        value.clear();
        AppendUtf8(attributes.getValue(i), value);
        ++kept;
      } else {
        uncopiedOwn_.Count(attributes.getQName(i), i - kept);
      }
    }
    item.attributes.resize(kept);
    if (openCount_ > uncopiedPlaces_.size()) {
      uncopiedPlaces_.resize(openCount_);
    }
    uncopiedPlaces_[openCount_ - 1] = 0;
  }

  // A GenericAttribute belongs to the item it stands in, directly or in its GenericAttributes.
  void AddGeneric(const xml::Attributes& attributes) {
    const bool grouped = Parent() == Frame::kGroup;
    if (!grouped && Parent() != Frame::kItem) {
      return;
    }
    const XMLCh* name = attributes.getValue(name_.get());
    std::string copied;
    if (name != nullptr && copied_.Copy(name, copied)) {
      open_[openCount_ - 1].generic.emplace_back(std::move(copied),
                                                 Utf8(attributes.getValue(value_.get())));
    } else if (name != nullptr) {
      uncopiedGeneric_.Count(name, uncopiedPlaces_[openCount_ - 1]++);
    }
  }

  std::string At() const {
    return locator_ != nullptr ? " (line " + std::to_string(locator_->getLineNumber()) + ")"
                               : std::string();
  }

  const PlantModelReader::ItemHandler& onItem_;
  const CopiedNames& copied_;
  UncopiedCount uncopiedOwn_;
  UncopiedCount uncopiedGeneric_;
  std::vector<std::size_t> uncopiedPlaces_;  // per open item, its uncopied generic names so far
  ModelParserMemory& memory_;
  EntityText entityText_;
  const xml::Locator* locator_ = nullptr;
  std::vector<Frame> frames_;    // every open element, outermost first
  std::vector<PlantItem> open_;  // the open items, outermost first, and spare slots
  std::size_t openCount_ = 0;    // how many of open_ are open
  unsigned long long items_ = 0;
  const XmlName plantModel_{"PlantModel"};
  const XmlName componentClass_{"ComponentClass"};
  const XmlName genericAttribute_{"GenericAttribute"};
  const XmlName genericAttributes_{"GenericAttributes"};
  const XmlName name_{"Name"};
  const XmlName value_{"Value"};
};

struct ReaderDeleter {
  void operator()(xml::SAX2XMLReader* reader) const { delete reader; }
};

// A model as the parser reads it: its first bytes, read ahead, then the rest of its file (none
// for a model in memory, all of which is ahead); how many have been read; and the check of
// what the parser passes over.
struct ModelInput {
  ModelInput(KOLVLocalFile* file, std::string_view ahead)
      : file(file), ahead(ahead), check(ahead) {}
  KOLVLocalFile* file;
  std::string_view ahead;
  std::uint64_t bytesRead = 0;
  ModelBytesCheck check;
};

// The bytes of an open model file, for the parser, each checked as it goes.
class FileStream : public xml::BinInputStream {
 public:
  explicit FileStream(ModelInput& input) : input_(input) {}
  XMLFilePos curPos() const override { return input_.bytesRead; }
  XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t size) override {
    const std::string_view ahead = input_.ahead;
    const std::uint64_t at = input_.bytesRead;
    long long read = 0;
    if (at < ahead.size()) {
      read = static_cast<long long>(std::min<std::uint64_t>(size, ahead.size() - at));
      std::memcpy(buffer, ahead.data() + at, static_cast<std::size_t>(read));
    } else if (input_.file != nullptr) {
      read = input_.file->Read(buffer, size);
    }
    if (read < 0) {
      throw PlantModelReader::Error("the model cannot be read further");
    }
    input_.bytesRead += static_cast<std::uint64_t>(read);
    const std::string problem = read == 0
                                    ? input_.check.Finish()
                                    : input_.check.Feed(buffer, static_cast<std::size_t>(read));
    if (!problem.empty()) {
      throw PlantModelReader::Error(problem);
    }
    return static_cast<XMLSize_t>(read);
  }
  const XMLCh* getContentType() const override { return nullptr; }

 private:
  ModelInput& input_;
};

// The first bytes of the file, read ahead to see what precedes the root element.
std::string ReadAhead(KOLVLocalFile& file) {
  std::string ahead(std::size_t{64} << 10, '\0');
  std::size_t filled = 0;
  for (long long read;
       filled < ahead.size() && (read = file.Read(&ahead[filled], ahead.size() - filled)) > 0;) {
    filled += static_cast<std::size_t>(read);
  }
  ahead.resize(filled);
  return ahead;
}

// The model file as the parser's input: the file opened once by KOLVLocalFile, so that a
// named pipe or a device is refused at once instead of blocking or reading without end, and
// the path is never taken for a URL.
class FileSource : public xml::InputSource {
 public:
  FileSource(ModelInput& input, const XMLCh* name) : input_(input) { setSystemId(name); }
  xml::BinInputStream* makeStream() const override { return new FileStream(input_); }

 private:
  ModelInput& input_;
};

// Why the model at `path` cannot be opened as a regular file; empty when it can.
std::string WhyNotOpen(const std::string& path, const KOLVLocalFile& file) {
  switch (file.GetStatus()) {
    case KOLVLocalFile::Status::kOpen:
      return {};
    case KOLVLocalFile::Status::kUnfaithfulPath:
      return "the path " + path + " is not UTF-8";
    case KOLVLocalFile::Status::kNotRegular:
      return path + " is not a regular file (a directory, a named pipe or a device)";
    case KOLVLocalFile::Status::kTooLarge:
    case KOLVLocalFile::Status::kCannotOpen:
      break;
  }
  return "cannot open " + path;
}

// Reads the model of `input`, named `name`, handing its items to `onItem`.
void Parse(ModelInput& input, const std::string& name, const PlantModelReader::ItemHandler& onItem,
           const PlantModelReader::Names* copied, PlantModelReader::Uncopied* uncopied,
           ModelParserMemory& memory) {
  KOLVXercesInit platform;
  xml::SecurityManager limits;
  const CopiedNames names(copied);
  const bool withDoctype = !ModelPrologue::RootWithoutDoctype(input.ahead);
  ItemCollector collector(onItem, names, uncopied, memory, input.bytesRead, withDoctype);
  // Declared last: the parser uses the ones above until it is gone.
  std::unique_ptr<xml::SAX2XMLReader, ReaderDeleter> parser(
      xml::XMLReaderFactory::createXMLReader(&memory));
  parser->setFeature(xml::XMLUni::fgSAX2CoreNameSpaces, false);
  parser->setFeature(xml::XMLUni::fgSAX2CoreValidation, false);
  parser->setFeature(xml::XMLUni::fgXercesSchema, false);
  parser->setFeature(xml::XMLUni::fgXercesLoadExternalDTD, false);
  parser->setFeature(xml::XMLUni::fgXercesDisableDefaultEntityResolution, true);
  parser->setProperty(xml::XMLUni::fgXercesSecurityManager, &limits);
  if (withDoctype) {
    memory.CapBlocks(ModelLimits::kMaxBlockWithDoctype);
  } else {
    memory.CapBlocks(ModelLimits::kMaxBlock);
    // The full scanner keeps an entry for every child of the root, a few bytes for each
    // element of a model of gigabytes; without a DTD the two scanners read alike.
    parser->setProperty(xml::XMLUni::fgXercesScannerName,
                        const_cast<XMLCh*>(xml::XMLUni::fgWFXMLScanner));
  }
  parser->setContentHandler(&collector);
  parser->setErrorHandler(&collector);
  parser->setLexicalHandler(&collector);
  parser->setDeclarationHandler(&collector);
  const XmlName systemId(name.c_str());
  const FileSource source(input, systemId.get());
  parser->parse(source);
  if (collector.Items() == 0) {
    throw PlantModelReader::NotAModel("it holds no plant item (no element with a ComponentClass)");
  }
}

// Runs `parse` with the parser's memory, each exception of the parser made an Error.
template <typename Parse>
void Reading(const Parse& parse) {
  ModelParserMemory memory;  // outlives the parser, which parse makes and ends
  try {
    parse(memory);
  } catch (const PlantModelReader::Error&) {
    throw;
  } catch (const xml::OutOfMemoryException&) {
    if (memory.Refused() != 0) {
      throw PlantModelReader::Error(
          "the parser would need a block of more than " + std::to_string(memory.Refused() >> 20) +
          " MiB for one piece of it (an attribute value, a comment), the bound of a model");
    }
    throw std::bad_alloc();
  } catch (const xml::SAXException& error) {
    throw PlantModelReader::Error(Utf8(error.getMessage()));
  } catch (const xml::XMLException& error) {
    throw PlantModelReader::Error(Utf8(error.getMessage()));
  }
}

}  // namespace

void PlantModelReader::Read(const std::string& path, const ItemHandler& onItem, const Names* copied,
                            Uncopied* uncopied) {
  Reading([&](ModelParserMemory& memory) {
    KOLVLocalFile file(path.c_str(), UINT64_MAX);  // models of whole plants run to gigabytes
    const std::string problem = WhyNotOpen(path, file);
    if (!problem.empty()) {
      throw Error(problem);
    }
    const std::string ahead = ReadAhead(file);
    ModelInput input(&file, ahead);
    Parse(input, path, onItem, copied, uncopied, memory);
  });
}

void PlantModelReader::ReadBytes(std::string_view bytes, const std::string& name,
                                 const ItemHandler& onItem, const Names* copied,
                                 Uncopied* uncopied) {
  Reading([&](ModelParserMemory& memory) {
    ModelInput input(nullptr, bytes);
    Parse(input, name, onItem, copied, uncopied, memory);
  });
}
