// The rules-file reader over every document of the W3C XML Conformance Test Suite (the
// unmodified 2013-09-23 archive, unpacked into a temporary directory for the run). Each
// document is loaded by its own reader: none may crash, leak, hang or make the parser open
// any file but the document itself; every not-well-formed document that applies to XML 1.0
// fifth edition and needs no external entity must be refused with -1 and nothing filed; every
// valid one that needs no external entity must load (0 or more).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLFileMgr.hpp>
#include <xercesc/util/XMLNetAccessor.hpp>
#include <xercesc/util/XMLString.hpp>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVXercesInit.h"

namespace {

namespace fs = std::filesystem;
using xercesc::XMLString;

// Documents on which Xerces-C++ 3.2 itself disagrees with the suite, by test ID, each with
// the reason. They are still loaded (no crash, leak or foreign file), only their result is
// not held against the suite's verdict.
const std::map<std::string, std::string> kParserDisagreements = {
    // Valid, yet refused:
    {"x-rmt-008b", "version=\"1.7\": Xerces knows only 1.0 and 1.1, not the fifth edition's 1.x"},
    // Not well-formed, yet loaded:
    {"rmt-e2e-61",
     "8-bit bytes declared UTF-16: Xerces reads them as UTF-8 with a warning, and "
     "so does the reader, as rules files exported this way hold every rule intact"},
    {"hst-lhs-007",
     "a UTF-8 byte order mark under an ISO-8859-1 declaration: the mark decides, as .NET and "
     "PowerShell 5.1 write such files, and the file is read as UTF-8 with a warning"},
    {"hst-lhs-008",
     "a UTF-16 byte order mark under a UTF-8 declaration: the mark decides, and the file is read "
     "as UTF-16 with a warning"},
};

// XML text from narrow text, released on destruction.
class XmlText {
 public:
  explicit XmlText(const char* text) : text_(XMLString::transcode(text)) {}
  XmlText(const XmlText&) = delete;
  XmlText& operator=(const XmlText&) = delete;
  ~XmlText() { XMLString::release(&text_); }
  const XMLCh* get() const { return text_; }

 private:
  XMLCh* text_;
};

std::string Narrow(const XMLCh* text) {
  char* narrow = XMLString::transcode(text);
  std::string result(narrow ? narrow : "");
  XMLString::release(&narrow);
  return result;
}

std::string Attribute(const xercesc::DOMElement* element, const char* name) {
  return Narrow(element->getAttribute(XmlText(name).get()));
}

struct SuiteDocument {
  std::string id, type, entities, recommendation, edition, version;
  fs::path path;

  // Needs no external entity and applies to XML 1.0, fifth edition (namespace tests ask
  // for more than XML 1.0; the reader parses without namespaces).
  bool AppliesStandalone() const {
    const bool xml10 = recommendation == "XML1.0" || recommendation.rfind("XML1.0-errata", 0) == 0;
    const bool fifth = edition.empty() || edition.find('5') != std::string::npos;
    const bool version10 = version.empty() || version.find("1.0") != std::string::npos;
    return entities == "none" && xml10 && fifth && version10;
  }
};

// The sub-catalogue that `test` comes from: the main catalogue includes each one as an
// external entity, and the parse keeps a reference node for every entity it expanded.
fs::path SubCatalogueOf(const xercesc::DOMNode* test, const fs::path& mainCatalogue) {
  const xercesc::DOMNode* node = test;
  while (node != nullptr && node->getNodeType() != xercesc::DOMNode::ENTITY_REFERENCE_NODE) {
    node = node->getParentNode();
  }
  if (node == nullptr)
    return mainCatalogue;
  const auto* entity = static_cast<const xercesc::DOMEntity*>(
      test->getOwnerDocument()->getDoctype()->getEntities()->getNamedItem(node->getNodeName()));
  return mainCatalogue.parent_path() / Narrow(entity->getSystemId());
}

// Every TEST of the suite. A document's URI is relative to its own sub-catalogue. The
// catalogues' DTD is not read: its defaults are applied here.
std::vector<SuiteDocument> ReadSuite(const fs::path& mainCatalogue) {
  xercesc::HandlerBase errors;  // throws on the first error
  xercesc::XercesDOMParser parser;
  parser.setLoadExternalDTD(false);
  parser.setCreateEntityReferenceNodes(true);
  parser.setErrorHandler(&errors);
  parser.parse(mainCatalogue.string().c_str());
  xercesc::DOMNodeList* tests = parser.getDocument()->getElementsByTagName(XmlText("TEST").get());
  std::vector<SuiteDocument> documents;
  for (XMLSize_t i = 0; i < tests->getLength(); ++i) {
    const auto* test = static_cast<const xercesc::DOMElement*>(tests->item(i));
    SuiteDocument document{
        Attribute(test, "ID"),
        Attribute(test, "TYPE"),
        Attribute(test, "ENTITIES"),
        Attribute(test, "RECOMMENDATION"),
        Attribute(test, "EDITION"),
        Attribute(test, "VERSION"),
        SubCatalogueOf(test, mainCatalogue).parent_path() / Attribute(test, "URI")};
    if (document.entities.empty())
      document.entities = "none";
    if (document.recommendation.empty())
      document.recommendation = "XML1.0";
    documents.push_back(std::move(document));
  }
  return documents;
}

// Stands in for Xerces' file manager and network access while documents are loaded: files
// are opened through the real manager and their paths recorded; network access is refused
// and recorded.
class RecordingFileMgr : public xercesc::XMLFileMgr {
 public:
  explicit RecordingFileMgr(xercesc::XMLFileMgr* real) : real_(real) {}

  std::vector<std::string> opened;  // every path asked for, as given

  xercesc::FileHandle fileOpen(const XMLCh* path, bool toWrite,
                               xercesc::MemoryManager* const manager) override {
    opened.push_back(Narrow(path));
    return real_->fileOpen(path, toWrite, manager);
  }
  xercesc::FileHandle fileOpen(const char* path, bool toWrite,
                               xercesc::MemoryManager* const manager) override {
    opened.push_back(path);
    return real_->fileOpen(path, toWrite, manager);
  }
  xercesc::FileHandle openStdIn(xercesc::MemoryManager* const manager) override {
    opened.push_back("<standard input>");
    return real_->openStdIn(manager);
  }
  void fileClose(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    real_->fileClose(f, m);
  }
  void fileReset(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    real_->fileReset(f, m);
  }
  XMLFilePos curPos(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    return real_->curPos(f, m);
  }
  XMLFilePos fileSize(xercesc::FileHandle f, xercesc::MemoryManager* const m) override {
    return real_->fileSize(f, m);
  }
  XMLSize_t fileRead(xercesc::FileHandle f, XMLSize_t count, XMLByte* buffer,
                     xercesc::MemoryManager* const m) override {
    return real_->fileRead(f, count, buffer, m);
  }
  void fileWrite(xercesc::FileHandle f, XMLSize_t count, const XMLByte* buffer,
                 xercesc::MemoryManager* const m) override {
    real_->fileWrite(f, count, buffer, m);
  }
  XMLCh* getFullPath(const XMLCh* const path, xercesc::MemoryManager* const m) override {
    return real_->getFullPath(path, m);
  }
  XMLCh* getCurrentDirectory(xercesc::MemoryManager* const m) override {
    return real_->getCurrentDirectory(m);
  }
  bool isRelative(const XMLCh* const path, xercesc::MemoryManager* const m) override {
    return real_->isRelative(path, m);
  }

 private:
  xercesc::XMLFileMgr* real_;
};

class RefusingNetAccessor : public xercesc::XMLNetAccessor {
 public:
  std::vector<std::string> asked;  // every URL asked for

  const XMLCh* getId() const override { return id_.get(); }
  xercesc::BinInputStream* makeNew(const xercesc::XMLURL& url,
                                   const xercesc::XMLNetHTTPInfo* /*info*/) override {
    asked.push_back(Narrow(url.getURLText()));
    return nullptr;  // no stream: the parser reports that the resource cannot be opened
  }

 private:
  XmlText id_{"refusing"};
};

// Installs the recording file manager and the refusing net accessor for its lifetime. The
// test's own platform guard keeps Xerces initialised meanwhile, so nothing replaces them.
class ResourceWatch {
 public:
  ResourceWatch()
      : files_(xercesc::XMLPlatformUtils::fgFileMgr),
        realFiles_(xercesc::XMLPlatformUtils::fgFileMgr),
        realNet_(xercesc::XMLPlatformUtils::fgNetAccessor) {
    xercesc::XMLPlatformUtils::fgFileMgr = &files_;
    xercesc::XMLPlatformUtils::fgNetAccessor = &net_;
  }
  ResourceWatch(const ResourceWatch&) = delete;
  ResourceWatch& operator=(const ResourceWatch&) = delete;
  ~ResourceWatch() {
    xercesc::XMLPlatformUtils::fgFileMgr = realFiles_;
    xercesc::XMLPlatformUtils::fgNetAccessor = realNet_;
  }

  // Everything asked for since the last call but `document` itself, files and URLs alike.
  std::vector<std::string> TakeForeign(const fs::path& document) {
    std::vector<std::string> foreign = net_.asked;
    for (const std::string& path : files_.opened) {
      std::error_code error;
      if (!fs::equivalent(path, document, error)) {
        foreign.push_back(path);
      }
    }
    files_.opened.clear();
    net_.asked.clear();
    return foreign;
  }

 private:
  RecordingFileMgr files_;
  RefusingNetAccessor net_;
  xercesc::XMLFileMgr* realFiles_;
  xercesc::XMLNetAccessor* realNet_;
};

// The reader reports every refused document on standard output; this keeps the run readable.
class StandardOutputSilenced {
 public:
  StandardOutputSilenced() : saved_(std::cout.rdbuf(reports_.rdbuf())) {}
  StandardOutputSilenced(const StandardOutputSilenced&) = delete;
  StandardOutputSilenced& operator=(const StandardOutputSilenced&) = delete;
  ~StandardOutputSilenced() { std::cout.rdbuf(saved_); }

 private:
  std::ostringstream reports_;
  std::streambuf* saved_;
};

struct Outcome {
  int result;
  std::size_t filed;
  std::vector<std::string> foreign;  // files or URLs the parser asked for beyond the document
};

Outcome LoadDocument(const fs::path& document, ResourceWatch& watch) {
  KOLVAdvMergeRuleMap s3dTypeRules, componentClassRules;
  Outcome outcome{};
  {
    KOLVAdvMergeReader reader(s3dTypeRules, componentClassRules);
    outcome.result = reader.Load(KOLVFilePath(KOLVString(document.string().c_str(), "UTF-8")));
  }
  outcome.filed = s3dTypeRules.size() + componentClassRules.size();
  for (KOLVAdvMergeRuleMap* map : {&s3dTypeRules, &componentClassRules}) {
    for (auto& entry : *map)
      delete entry.second;
  }
  outcome.foreign = watch.TakeForeign(document);
  return outcome;
}

class XmlConformance : public testing::Test {
 protected:
  struct Loaded {
    SuiteDocument document;
    Outcome outcome;
  };

  static void SetUpTestSuite() {
    platform_ = std::make_unique<KOLVXercesInit>();
    directory_ =
        fs::temp_directory_path() / ("kolv-xmlconf-" + std::to_string(std::random_device()()));
    fs::create_directories(directory_);
    if (!fs::exists(KOLV_XMLCONF_ARCHIVE) || !Unpack(directory_))
      return;
    std::vector<SuiteDocument> documents;
    try {
      documents = ReadSuite(directory_ / "xmlconf" / "xmlconf.xml");
    } catch (const xercesc::SAXParseException& e) {
      catalogueError_ = Narrow(e.getSystemId()) + ":" + std::to_string(e.getLineNumber()) + ": " +
                        Narrow(e.getMessage());
      return;
    }
    const StandardOutputSilenced silenced;
    ResourceWatch watch;
    // The control: the catalogues include each other as external entities, so reading the
    // main one again must show the watch the other catalogues being opened.
    ReadSuite(directory_ / "xmlconf" / "xmlconf.xml");
    watchSeesForeignFiles_ = !watch.TakeForeign(directory_ / "xmlconf" / "xmlconf.xml").empty();
    for (SuiteDocument& document : documents) {
      Outcome outcome = LoadDocument(document.path, watch);
      loaded_.push_back({std::move(document), std::move(outcome)});
    }
  }

  // Unpacks the archive into `directory`; false when that fails. A cross build unpacks it
  // while it builds (KOLV_XMLCONF_UNPACKED), as its test cannot run the build machine's cmake.
  static bool Unpack(const fs::path& directory) {
#if defined(KOLV_XMLCONF_UNPACKED)
    std::error_code error;
    fs::copy(KOLV_XMLCONF_UNPACKED, directory, fs::copy_options::recursive, error);
    return !error;
#else
    const std::string unpack = "\"" KOLV_CMAKE_COMMAND "\" -E chdir \"" + directory.string() +
                               "\" \"" KOLV_CMAKE_COMMAND "\" -E tar xf \"" KOLV_XMLCONF_ARCHIVE
                               "\"";
    return std::system(unpack.c_str()) == 0;
#endif
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
    loaded_.clear();
    catalogueError_.clear();
    platform_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(catalogueError_.empty()) << "unreadable catalogue: " << catalogueError_;
    if (loaded_.empty()) {
      GTEST_SKIP() << "The W3C XML Conformance Test Suite was not found at " << KOLV_XMLCONF_ARCHIVE
                   << " (or could not be unpacked)";
    }
  }

  // Calls check(document, outcome) for every document of `type` that needs no external entity
  // and applies to XML 1.0 fifth edition, but for the parser's disagreements with the suite.
  // Prints how many were checked and passed over.
  template <typename Check>
  static void ForEachStandalone(const std::string& type, Check check) {
    int checked = 0, exempt = 0;
    for (const Loaded& loaded : loaded_) {
      if (loaded.document.type != type || !loaded.document.AppliesStandalone()) {
        continue;
      }
      if (kParserDisagreements.count(loaded.document.id) > 0) {
        ++exempt;
        continue;
      }
      check(loaded.document, loaded.outcome);
      ++checked;
    }
    std::cout << type << " (XML 1.0 fifth edition, no external entity): " << checked << " checked, "
              << exempt << " exempt\n";
  }

  static inline std::unique_ptr<KOLVXercesInit> platform_;  // keeps Xerces up for the suite
  static inline fs::path directory_;                        // where the archive is unpacked
  static inline std::vector<Loaded> loaded_;                // every document, in catalogue order
  static inline std::string catalogueError_;
  static inline bool watchSeesForeignFiles_ = false;  // the watch's control succeeded // why the
                                                      // catalogues could not be read
};

TEST_F(XmlConformance, NoDocumentMakesTheParserOpenAnythingButItself) {
  ASSERT_TRUE(watchSeesForeignFiles_) << "the watch did not see the catalogues opened";
  for (const Loaded& loaded : loaded_) {
    EXPECT_TRUE(loaded.outcome.foreign.empty())
        << loaded.document.id << " (" << loaded.document.path << ") made the parser open "
        << loaded.outcome.foreign.front();
  }
}

TEST_F(XmlConformance, NotWellFormedDocumentsAreRefusedWithNothingFiled) {
  ForEachStandalone("not-wf", [](const SuiteDocument& document, const Outcome& outcome) {
    EXPECT_EQ(outcome.result, -1) << document.id << " (" << document.path << ")";
    EXPECT_EQ(outcome.filed, 0u) << document.id;
  });
}

TEST_F(XmlConformance, ValidDocumentsLoad) {
  ForEachStandalone("valid", [](const SuiteDocument& document, const Outcome& outcome) {
    EXPECT_GE(outcome.result, 0) << document.id << " (" << document.path << ")";
  });
}

TEST_F(XmlConformance, EveryDocumentOfTheSuiteWasLoaded) {
  std::map<std::string, int> byType, refusedByType;
  for (const Loaded& loaded : loaded_) {
    EXPECT_GE(loaded.outcome.result, -1) << loaded.document.id;
    ++byType[loaded.document.type];
    refusedByType[loaded.document.type] += loaded.outcome.result == -1;
  }
  // The suite's own size: a walk that lost a sub-catalogue would show here.
  EXPECT_GT(loaded_.size(), 2500u);
  for (const auto& [type, count] : byType) {
    std::cout << type << ": " << count << " loaded, " << refusedByType[type] << " refused\n";
  }
}

}  // namespace
