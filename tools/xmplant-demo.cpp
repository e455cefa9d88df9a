// xmplant-demo: a small host that runs a simulated translation of the sample plant model
// the way an XMpLant translator uses this library. It finds and loads the advanced merge
// rules, applies the discard, merge and collapse rules to the plant items, fires the
// statistics events while it walks the model, and prints the statistics report at the end.
//
//   xmplant-demo [--json | --csv] [--html FILE] [EXAMPLES_DIR]
//
// EXAMPLES_DIR holds the sample home (Ini/, Filter/) and model/SamplePlant.xml; it defaults
// to the sample home and model installed with the program. The statistics come out as a
// report, a JSON document, CSV tallies or an HTML page (StatisticsReport.h). Exit status: 0
// translated, 2 the model could not be read, the page could not be written, or bad usage.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>

#include "HostRules.h"
#include "KOLCEventBus.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVFailureInfoEvent.h"
#include "KOLVFilePath.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoListener.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTargetProductInfoEvent.h"
#include "KOLVTargetProductInstanceInfoEvent.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "KOLVXercesInit.h"
#include "StatisticsReport.h"

namespace {

using hostrules::MapKind;
using hostrules::RuleSet;
namespace xml = XERCES_CPP_NAMESPACE;

const char kUsage[] = R"(usage: xmplant-demo [--json | --csv] [--html FILE] [EXAMPLES_DIR]
       xmplant-demo --help | --version

Translates EXAMPLES_DIR/model/SamplePlant.xml in a simulation of an XMpLant translator:
loads the advanced merge rules of the XMpLant home, applies them to the plant items,
fires the statistics events and prints the rules in effect and the statistics report.
When neither XMpLantHomeOVERRIDE nor QABInstallPath is set, EXAMPLES_DIR is the home.
EXAMPLES_DIR defaults to the sample home and model installed with the program.

Options:
  --json       print the whole statistics store as one JSON document instead of the
               report (the rest goes to standard error)
  --csv        print the per-type tallies as CSV (type, read, created, discarded)
               instead of the report (the rest goes to standard error)
  --html FILE  also write the statistics as a self-contained HTML page with a bar
               chart of the objects read, created and discarded per type
  --help       print this text and exit
  --version    print the version and exit

Exit status:
  0  translated
  2  the model could not be read, the page could not be written, or bad usage
)";

const char kTranslationType[] = "XMpLant to 3D model";

// --- the model ---

// One plant item of the model: an element that carries a ComponentClass attribute.
struct PlantItem {
  std::map<std::string, std::string> attributes;  // the element's own XML attributes
  std::map<std::string, std::string> generic;     // its GenericAttribute Name/Value pairs

  std::string Attribute(const std::string& name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
  }
  // Whether the item has `name` = `value`, as an XML attribute or as a generic attribute.
  bool Has(const std::string& name, const std::string& value) const {
    const auto own = attributes.find(name);
    const auto other = generic.find(name);
    return (own != attributes.end() && own->second == value) ||
           (other != generic.end() && other->second == value);
  }
};

std::string Utf8(const XMLCh* text) {
  return text == nullptr ? std::string()
                         : reinterpret_cast<const char*>(xml::TranscodeToStr(text, "UTF-8").str());
}

xml::TranscodeFromStr XmlText(const char* text) {
  return xml::TranscodeFromStr(reinterpret_cast<const XMLByte*>(text), std::strlen(text), "UTF-8");
}

std::string AttributeOf(const xml::DOMElement& element, const char* name) {
  return Utf8(element.getAttribute(XmlText(name).str()));
}

bool HasName(const xml::DOMElement& element, const char* name) {
  return Utf8(element.getTagName()) == name;
}

// The Name/Value pairs of the GenericAttribute children of `element`, also when they are
// grouped in a GenericAttributes child.
void ReadGeneric(const xml::DOMElement& element, std::map<std::string, std::string>& generic) {
  for (auto* child = element.getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling()) {
    if (HasName(*child, "GenericAttributes")) {
      ReadGeneric(*child, generic);
    }
    if (HasName(*child, "GenericAttribute")) {
      generic[AttributeOf(*child, "Name")] = AttributeOf(*child, "Value");
    }
  }
}

PlantItem ItemOf(const xml::DOMElement& element) {
  PlantItem item;
  const xml::DOMNamedNodeMap* attributes = element.getAttributes();
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    const xml::DOMNode* attribute = attributes->item(i);
    item.attributes[Utf8(attribute->getNodeName())] = Utf8(attribute->getNodeValue());
  }
  ReadGeneric(element, item.generic);
  return item;
}

void CollectItems(const xml::DOMElement& element, std::vector<PlantItem>& items) {
  if (element.hasAttribute(XmlText("ComponentClass").str())) {
    items.push_back(ItemOf(element));
  }
  for (auto* child = element.getFirstElementChild(); child != nullptr;
       child = child->getNextElementSibling()) {
    CollectItems(*child, items);
  }
}

// Reads the plant items of the model in document order. The model is our own file, but it is
// parsed like any input: no DTD, no external entities, entity expansion bounded. Throws
// std::runtime_error with the parser's message when the model cannot be read.
std::vector<PlantItem> ReadModel(const std::string& path) {
  KOLVXercesInit platform;
  xml::HandlerBase errors;  // turns fatal errors into exceptions
  xml::SecurityManager limits;
  xml::XercesDOMParser parser;  // declared last: it uses the three above until it is gone
  parser.setErrorHandler(&errors);
  parser.setValidationScheme(xml::XercesDOMParser::Val_Never);
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  parser.setSecurityManager(&limits);
  try {
    parser.parse(path.c_str());
  } catch (const xml::SAXParseException& error) {
    throw std::runtime_error(Utf8(error.getMessage()) + " (line " +
                             std::to_string(error.getLineNumber()) + ")");
  } catch (const xml::XMLException& error) {
    throw std::runtime_error(Utf8(error.getMessage()));
  } catch (const xml::DOMException& error) {
    throw std::runtime_error(Utf8(error.getMessage()));
  }
  const xml::DOMDocument* document = parser.getDocument();
  if (document == nullptr || document->getDocumentElement() == nullptr) {
    throw std::runtime_error("no document");
  }
  std::vector<PlantItem> items;
  CollectItems(*document->getDocumentElement(), items);
  return items;
}

// --- the rules ---

// The home comes from the environment, as in any host; the demo only fills in its own
// sample home when nothing is configured.
void UseSampleHomeIfUnset(const std::string& examplesDir, std::ostream& log) {
  if (std::getenv("XMpLantHomeOVERRIDE") != nullptr || std::getenv("QABInstallPath") != nullptr) {
    log << "XMpLant home: taken from the environment\n";
    return;
  }
#if defined(_WIN32)
  _putenv_s("XMpLantHomeOVERRIDE", examplesDir.c_str());
#else
  setenv("XMpLantHomeOVERRIDE", examplesDir.c_str(), 1);
#endif
  log << "Neither XMpLantHomeOVERRIDE nor QABInstallPath is set: using the sample home\n"
      << "  XMpLantHomeOVERRIDE=" << examplesDir << "\n";
}

void PrintRulesInEffect(const RuleSet& rules, int loadResult, std::ostream& log) {
  log << "\nRules in effect (Load returned " << loadResult << ")\n";
  for (MapKind kind : hostrules::kMapKinds) {
    for (const auto& [key, rule] : rules.Sorted(kind)) {
      log << "  " << std::left << std::setw(15) << hostrules::MapName(kind) << std::setw(14) << key
          << std::setw(10) << hostrules::OperationName(rule->GetOperation())
          << hostrules::JoinSelectors(hostrules::SelectorTexts(rule->GetSelectors()));
      for (const auto* group : rule->GetExclusion()) {
        log << "; except " << hostrules::JoinSelectors(hostrules::SelectorTexts(*group));
      }
      log << "\n";
    }
  }
}

// Loads the rules the merge switch names; returns that file, or empty when merging is off.
std::string LoadRules(RuleSet& rules, std::ostream& log) {
  std::string rulesFile;
  if (KOLVAdvMergeInitialize(rulesFile) != 1) {
    log << "Advanced merging is off: no rules apply.\n";
    return std::string();
  }
  log << "Advanced merging is on; rules file " << rulesFile << "\n";
  // The refusal goes into the log, once: standard output, or standard error when a JSON or
  // CSV document is to stand alone on standard output.
  const hostrules::LoadOutcome outcome = rules.HostLoad(rulesFile, log);
  for (const std::string& warning : outcome.warnings) {
    log << "  warning: " << warning << "\n";
  }
  PrintRulesInEffect(rules, outcome.result, log);
  return rulesFile;
}

bool AllMatch(const std::vector<const KOLVAdvMergeSelection*>& selectors, const PlantItem& item) {
  return std::all_of(selectors.begin(), selectors.end(), [&](const KOLVAdvMergeSelection* s) {
    return s != nullptr && item.Has(s->GetAttrName().ToUTF8(), s->GetAttrValue().ToUTF8());
  });
}

// The rule that selects the item: the one filed under its S3DType, else the one under its
// ComponentClass, provided every selector of the rule matches the item.
const KOLVAdvMerge* RuleFor(const RuleSet& rules, const PlantItem& item) {
  const std::pair<MapKind, std::string> lookups[] = {
      {MapKind::S3DType, item.Attribute("S3DType")},
      {MapKind::ComponentClass, item.Attribute("ComponentClass")}};
  for (const auto& [kind, key] : lookups) {
    const KOLVAdvMerge* rule = rules.Find(kind, key);
    if (rule != nullptr && AllMatch(rule->GetSelectors(), item)) {
      return rule;
    }
  }
  return nullptr;
}

// Whether one of the rule's exclusion groups leaves the item out.
bool Excluded(const KOLVAdvMerge& rule, const PlantItem& item) {
  const auto groups = rule.GetExclusion();
  return std::any_of(groups.begin(), groups.end(),
                     [&](const auto* group) { return group != nullptr && AllMatch(*group, item); });
}

// --- the translation ---

enum class Outcome { Converted, Merged, Collapsed, Discarded, Failed };
const char* const kOutcomeNames[] = {"converted", "merged", "collapsed", "discarded", "failed"};

// Turns plant items into target objects and fires the events of each step. Every item
// converted on its own writes one product instance and one geometry object; the items a merge
// rule selects share one product instance (written with the first of them) and each add their
// geometry; a collapsed item adds its geometry to its owner's instance. The whole model is
// one target product.
class Translator {
 public:
  explicit Translator(const RuleSet& rules) : rules_(rules) {}

  Outcome Translate(const PlantItem& item) {
    const std::string type = item.Attribute("S3DType");
    const char* typeText = type.empty() ? nullptr : type.c_str();  // no type: untyped events
    KOLVSourceRealObjectInfoEvent::Fire(typeText);
    if (item.Attribute("ComponentClass").empty()) {
      return Fail(item);
    }

    const KOLVAdvMerge* rule = RuleFor(rules_, item);
    const auto operation = rule != nullptr ? rule->GetOperation() : KOLVAdvMerge::OP_NONE;
    if (operation == KOLVAdvMerge::OP_DISCARD) {
      KOLVSourceDiscardedObjectInfoEvent::Fire(typeText);
      return Outcome::Discarded;
    }
    KOLVSourceCreatedObjectInfoEvent::Fire(typeText);
    if (operation == KOLVAdvMerge::OP_COLLAPSE) {
      KOLVTargetGeometryObjectInfoEvent::Fire();
      return Outcome::Collapsed;
    }
    if (operation == KOLVAdvMerge::OP_MERGE && !Excluded(*rule, item)) {
      if (mergedRules_.insert(rule).second) {
        KOLVTargetProductInstanceInfoEvent::Fire();
      }
      KOLVTargetGeometryObjectInfoEvent::Fire();
      return Outcome::Merged;
    }
    KOLVTargetProductInstanceInfoEvent::Fire();
    KOLVTargetGeometryObjectInfoEvent::Fire();
    return Outcome::Converted;
  }

 private:
  // A ComponentClass names the target class; without one there is nothing to map the item to.
  static Outcome Fail(const PlantItem& item) {
    KOLVString reason("no ComponentClass to map to a target class", "UTF-8");
    KOLVString pid(item.Attribute("ID").c_str(), "UTF-8");
    KOLVFailureInfoEvent::Fire(reason, pid);
    return Outcome::Failed;
  }

  const RuleSet& rules_;
  std::set<const KOLVAdvMerge*> mergedRules_;  // merge rules whose instance is written
};

void PostHostInfo(const std::string& modelPath, const std::string& rulesFile) {
  KOLCEventBus& bus = KOLCEventBus::GetEventBus();
  const auto text = [](const std::string& value) { return KOLVString(value.c_str(), "UTF-8"); };
  KOLVTranslationOptionInfoEvent merging(text("AdvancedMerge"),
                                         text(rulesFile.empty() ? "off" : "on"));
  bus.PostEvent(merging);
  if (!rulesFile.empty()) {
    KOLVTranslationOptionInfoEvent rules(text("RulesFile"), text(rulesFile));
    bus.PostEvent(rules);
  }
  const std::size_t dot = modelPath.rfind('.');
  KOLVSourceFileExtensionInfoEvent extension(
      text(dot == std::string::npos ? std::string() : modelPath.substr(dot)));
  bus.PostEvent(extension);
  KOLVTranslationTypeInfoEvent type(text(kTranslationType));
  bus.PostEvent(type);
  KOLVSourceFilePathInfoEvent path(KOLVFilePath(text(modelPath)));
  bus.PostEvent(path);
}

void Translate(const std::vector<PlantItem>& items, const RuleSet& rules, std::ostream& log) {
  KOLVTranslationTimeStartEvent::Fire();
  KOLVTargetProductInfoEvent::Fire();
  Translator translator(rules);
  std::map<Outcome, int> outcomes;
  for (const PlantItem& item : items) {
    ++outcomes[translator.Translate(item)];
  }
  KOLVTranslationTimeEndEvent::Fire();

  log << "\nTranslated " << items.size() << " plant items:";
  const char* separator = " ";
  for (const auto& [outcome, count] : outcomes) {
    log << separator << count << " " << kOutcomeNames[static_cast<int>(outcome)];
    separator = ", ";
  }
  log << "\n";
}

// The sample home and model installed with the program (in the build tree, a link to the
// source tree's examples/ at the same place relative to the program).
std::string SampleExamplesDir(const char* argv0) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    program = std::filesystem::absolute(argv0, error);
  }
  return (program.parent_path() / KOLV_EXAMPLES_FROM_PROGRAM).lexically_normal().string();
}

enum ExitStatus { kTranslated = 0, kBadUsage = 2 };
enum class Output { Report, Json, Csv };

struct Options {
  Output output = Output::Report;
  std::optional<std::string> htmlFile;
  std::string examplesDir;
};

// The options of the command line; none when --help or --version was answered. Throws
// std::invalid_argument, saying why, for a usage that is not valid.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::optional<std::string> examplesDir;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return std::nullopt;
    }
    if (argument == "--version") {
      std::cout << "xmplant-demo " << KOLV_PROJECT_VERSION << "\n";
      return std::nullopt;
    }
    if (argument == "--json" || argument == "--csv") {
      if (options.output != Output::Report) {
        throw std::invalid_argument("--json and --csv exclude each other");
      }
      options.output = argument == "--json" ? Output::Json : Output::Csv;
    } else if (argument == "--html") {
      if (i + 1 == argc) {
        throw std::invalid_argument("--html needs a file name");
      }
      options.htmlFile = argv[++i];
    } else if (argument.rfind("-", 0) == 0) {
      throw std::invalid_argument("unknown option " + argument);
    } else if (examplesDir) {
      throw std::invalid_argument("more than one EXAMPLES_DIR");
    } else {
      examplesDir = argument;
    }
  }
  options.examplesDir = examplesDir ? *examplesDir : SampleExamplesDir(argv[0]);
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> parsed;
  try {
    parsed = ParseOptions(argc, argv);
  } catch (const std::invalid_argument& problem) {
    std::cerr << "xmplant-demo: " << problem.what() << " (try --help)\n";
    return kBadUsage;
  }
  if (!parsed) {
    return kTranslated;  // --help or --version
  }
  const Options& options = *parsed;
  const std::string modelPath = options.examplesDir + "/model/SamplePlant.xml";

  std::vector<PlantItem> items;
  try {
    items = ReadModel(modelPath);
  } catch (const std::exception& error) {
    std::cerr << "xmplant-demo: cannot read " << modelPath << ": " << error.what() << "\n";
    return kBadUsage;
  }
  // Standard output carries the JSON or CSV document alone when one is asked for.
  std::ostream& log = options.output == Output::Report ? std::cout : std::cerr;
  log << "xmplant-demo: simulated translation of " << modelPath << "\n";

  UseSampleHomeIfUnset(options.examplesDir, log);
  RuleSet rules;
  const std::string rulesFile = LoadRules(rules, log);

  KOLVObjectInfoListener listener;  // on the bus from here until the end of main
  PostHostInfo(modelPath, rulesFile);
  Translate(items, rules, log);

  KOLVObjectInfoData* data = nullptr;
  listener.GetObjectInfoData(data);
  const StatisticsReport report(*data);
  switch (options.output) {
    case Output::Report:
      report.WriteText(std::cout);
      break;
    case Output::Json:
      std::cout << report.ToJson().dump(2) << "\n";
      break;
    case Output::Csv:
#if defined(_WIN32)
      // The CSV ends its lines with CR LF itself; text mode would make each a CR CR LF.
      std::cout.flush();
      _setmode(_fileno(stdout), _O_BINARY);
#endif
      report.WriteCsv(std::cout);
      break;
  }
  if (options.htmlFile) {
    std::ofstream page(*options.htmlFile, std::ios::binary);
    report.WriteHtml(page);
    if (!page.flush()) {
      std::cerr << "xmplant-demo: cannot write " << *options.htmlFile << "\n";
      return kBadUsage;
    }
  }
  return kTranslated;
}
