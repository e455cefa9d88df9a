// The demo's HTML statistics page in a real browser (headless Chromium): it loads without a
// console message, its script draws one row of bars per type (most read first) with the
// lengths the store's counts give, a screenshot shows those bars, the chart keeps its width
// for any number of types, and a plant's page fits its window with counts that never overprint
// and a filter box that keeps the classes holding its text.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::ProgramRun;
using kolv_test::Quote;

const char* const kSeries[] = {"read", "created", "discarded", "merged", "collapsed"};
// The length of the largest count's bar, in pixels: in the browser's 1,280 pixel window, what
// the page's margins, the types' names and the five count columns leave.
constexpr int kPlotWidth = 1280 - 2 * 24 - 260 - 5 * 52;
constexpr int kBarHeight = 4;

struct Bar {
  std::string series;
  std::string type;
  unsigned long long count = 0;
  int width = 0;
};

// An RGB image read from a PNG file.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  bool Is(int x, int y, const unsigned char (&colour)[3]) const {
    const unsigned char* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return std::equal(colour, colour + 3, pixel);
  }
};

Image ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << path << ": " << png.message;
    return image;
  }
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << "cannot decode " << path << ": " << png.message;
  }
  return image;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class StatisticsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RunProgram appends its own redirection, which then applies to `exit` alone.
    const ProgramRun demo =
        kolv_test::RunProgram(XMPLANT_DEMO, "--json --html " + Quote(Page().string()) + " " +
                                                Quote(KOLV_EXAMPLES_DIR) + " 2>/dev/null; exit $?");
    ASSERT_EQ(demo.status, 0) << demo.output;
    store_ = nlohmann::json::parse(demo.output);
  }

  std::filesystem::path Page() const { return scratch_.path() / "statistics.html"; }

  // Runs the browser on the page with `arguments`; returns what it wrote on standard output
  // and keeps its log (standard error) in log_.
  std::string Browser(const std::string& arguments, int windowWidth = 1280,
                      const std::filesystem::path& page = {}) {
    const auto log = scratch_.path() / "browser.log";
    std::string flags =
        "--headless --disable-gpu --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --enable-logging=stderr --v=0 "
        "--force-device-scale-factor=1 --window-size=" +
        std::to_string(windowWidth) + ",1400 --user-data-dir=" +
        Quote((scratch_.path() / ("profile" + std::to_string(++runs_))).string());
    if (geteuid() == 0) {
      flags += " --no-sandbox";  // the browser refuses to run as root with its sandbox
    }
    // RunProgram appends its own redirection, which then applies to `exit` alone.
    const ProgramRun run = kolv_test::RunProgram(
        KOLV_CHROMIUM, flags + " " + arguments + " " +
                           Quote("file://" + (page.empty() ? Page() : page).string()) + " 2>" +
                           Quote(log.string()) + "; exit $?");
    log_ = ReadFile(log);
    EXPECT_EQ(run.status, 0) << log_;
    return run.output;
  }

  // The bars the store's tallies call for: the types most read first (ties in ascending
  // order), each with its five bars as long as the page must draw them.
  std::vector<Bar> ExpectedBars() const {
    std::map<std::string, std::map<std::string, unsigned long long>> byType;
    unsigned long long largest = 1;
    for (const char* series : kSeries) {
      for (const auto& [type, count] :
           store_["stable"]["sourceObjects"][series]["byType"].items()) {
        byType[type][series] = count.get<unsigned long long>();
        largest = std::max(largest, count.get<unsigned long long>());
      }
    }
    std::vector<std::pair<std::string, std::map<std::string, unsigned long long>>> rows(
        byType.begin(), byType.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      return a.second.count("read") != 0 &&
             (b.second.count("read") == 0 || a.second.at("read") > b.second.at("read"));
    });
    std::vector<Bar> bars;
    for (auto& [type, counts] : rows) {
      for (const char* series : kSeries) {
        const unsigned long long count = counts[series];
        const int width = static_cast<int>(
            std::lround(static_cast<double>(count) * kPlotWidth / static_cast<double>(largest)));
        bars.push_back({series, type, count, width});
      }
    }
    return bars;
  }

  kolv_test::TemporaryDirectory scratch_;
  nlohmann::json store_;
  std::string log_;
  int runs_ = 0;
};

TEST_F(StatisticsPageTest, LoadsWithoutAConsoleMessage) {
  Browser("--dump-dom");
  EXPECT_EQ(log_.find(":CONSOLE"), std::string::npos) << log_;
}

TEST_F(StatisticsPageTest, NeedsNothingBeyondItself) {
  const std::string page = ReadFile(Page());
  for (const char* fetch : {"src=", "href=", "url(", "@import", "<link", "<iframe"}) {
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
}

// The bars the page's script drew, read back from the browser's DOM after loading.
TEST_F(StatisticsPageTest, DrawsFiveBarsPerTypeWithTheStoresLengths) {
  const std::string dom = Browser("--dump-dom");
  const std::regex rect(
      R"re(<rect class="bar (\w+)" x="\d+" y="\d+" width="(\d+)" height="\d+" data-type="([^"]*)" data-count="(\d+)")re");
  std::vector<Bar> drawn;
  for (std::sregex_iterator it(dom.begin(), dom.end(), rect), end; it != end; ++it) {
    drawn.push_back({(*it)[1], (*it)[3], std::stoull((*it)[4]), std::stoi((*it)[2])});
  }
  const std::vector<Bar> expected = ExpectedBars();
  ASSERT_EQ(drawn.size(), expected.size()) << dom;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("bar " + std::to_string(i) + " of " + expected[i].type);
    EXPECT_EQ(drawn[i].series, expected[i].series);
    EXPECT_EQ(drawn[i].type, expected[i].type);
    EXPECT_EQ(drawn[i].count, expected[i].count);
    EXPECT_EQ(drawn[i].width, expected[i].width);
  }
  // Each bar's count is written at its end, and the axis is labelled from 0 to the largest.
  EXPECT_NE(dom.find("<text class=\"value\""), std::string::npos) << dom;
  EXPECT_NE(dom.find("<text class=\"tick\" x=\"260\" y=\"16\" text-anchor=\"middle\">0</text>"),
            std::string::npos)
      << dom;
  // The per-rule table below the chart.
  EXPECT_NE(dom.find("<table id=\"rules\">"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td>Nozzle</td><td>collapse</td><td class=\"number\">5</td>"),
            std::string::npos)
      << dom;
}

// In the screenshot, the column where the bars begin crosses every bar that has a length:
// runs of each tally's colour, top to bottom, each as long as its bar.
TEST_F(StatisticsPageTest, ScreenshotShowsTheBars) {
  const auto shot = scratch_.path() / "statistics.png";
  Browser("--screenshot=" + Quote(shot.string()));
  const Image image = ReadPng(shot.string());
  ASSERT_GT(image.width, 0);
  const std::map<std::string, std::vector<unsigned char>> colours = {
      {"read", {0x1f, 0x77, 0xb4}},
      {"created", {0x2c, 0xa0, 0x2c}},
      {"discarded", {0xd6, 0x27, 0x28}},
      {"merged", {0x94, 0x67, 0xbd}},
      {"collapsed", {0x8c, 0x56, 0x4b}}};
  const auto seriesAt = [&](int x, int y) -> std::string {
    for (const auto& [series, c] : colours) {
      const unsigned char colour[3] = {c[0], c[1], c[2]};
      if (image.Is(x, y, colour))
        return series;
    }
    return "";
  };
  // Where the bars begin: the leftmost coloured column of most rows (the legend's rows begin
  // further left, and are few).
  std::map<int, int> rowsStartingAt;
  std::vector<int> leftmost(image.height, -1);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width && leftmost[y] < 0; ++x) {
      if (!seriesAt(x, y).empty()) {
        leftmost[y] = x;
        ++rowsStartingAt[x];
      }
    }
  }
  ASSERT_FALSE(rowsStartingAt.empty()) << "no bar in the screenshot";
  const int left =
      std::max_element(rowsStartingAt.begin(), rowsStartingAt.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  // A bar's colour in the bars' first column, in a row that no legend entry begins further left.
  const auto barAt = [&](int y) { return leftmost[y] == left ? seriesAt(left, y) : ""; };
  std::vector<Bar> shown;
  for (int y = 0; y < image.height;) {
    const std::string series = barAt(y);
    int end = y + 1;
    while (end < image.height && !series.empty() && barAt(end) == series)
      ++end;
    if (!series.empty()) {
      const int middle = (y + end) / 2;
      int right = left;
      while (right + 1 < image.width && seriesAt(right + 1, middle) == series)
        ++right;
      EXPECT_EQ(end - y, kBarHeight) << series << " at row " << y;
      shown.push_back({series, "", 0, right - left + 1});
    }
    y = end;
  }
  std::vector<Bar> expected = ExpectedBars();
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [](const Bar& bar) { return bar.width == 0; }),
                 expected.end());
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("bar " + std::to_string(i) + " of " + expected[i].type);
    EXPECT_EQ(shown[i].series, expected[i].series);
    EXPECT_EQ(shown[i].width, expected[i].width);
  }
}

// A model of `types` classes, each named `prefix` and its number: the page for it keeps the
// chart's width, shows each name whole on hover, and draws every bar.
struct ManyTypesCase {
  std::string name;
  int types;
  std::string prefix;
};
void PrintTo(const ManyTypesCase& row, std::ostream* out) {
  *out << row.name;
}

class ManyTypesPage : public StatisticsPageTest,
                      public ::testing::WithParamInterface<ManyTypesCase> {
 protected:
  void SetUp() override {
    const auto model = scratch_.path() / "model.xml";
    std::ofstream out(model, std::ios::binary);
    out << "<PlantModel>\n";
    for (int i = 0; i < GetParam().types; ++i) {
      out << "<Item ID=\"I" << i << "\" ComponentClass=\"" << GetParam().prefix << i << "\"/>\n";
    }
    out << "</PlantModel>\n";
    out.close();
    const ProgramRun demo = kolv_test::RunProgram(
        XMPLANT_DEMO, "--csv --model " + Quote(model.string()) + " --html " +
                          Quote(Page().string()) + " 2>/dev/null >/dev/null; exit $?");
    ASSERT_EQ(demo.status, 0) << demo.output;
  }
};

// The chart's width in the page as the browser drew it in a window `windowWidth` wide.
int ChartWidth(const std::string& dom) {
  std::smatch width;
  return std::regex_search(dom, width, std::regex(R"re(<svg id="chart"[^>]* width="(\d+)")re"))
             ? std::stoi(width[1])
             : -1;
}

// In a narrow window the chart takes the width the page's margins leave, no more: the page
// does not scroll sideways for it.
TEST_P(ManyTypesPage, NarrowWindowKeepsTheChartInside) {
  const int chart = ChartWidth(Browser("--dump-dom", 800));
  EXPECT_GT(chart, 0);
  EXPECT_LE(chart, 800 - 2 * 24);
}

TEST_P(ManyTypesPage, FitsTheWindowAndDrawsEveryType) {
  const std::string dom = Browser("--dump-dom");
  EXPECT_EQ(log_.find(":CONSOLE"), std::string::npos) << log_;
  std::smatch width;
  ASSERT_TRUE(
      std::regex_search(dom, width, std::regex(R"re(<svg id="chart"[^>]* width="(\d+)")re")))
      << dom.substr(0, 2000);
  EXPECT_LE(std::stoi(width[1]), 1280 - 2 * 24);  // the window less the page's margins
  std::size_t bars = 0;
  for (std::size_t at = 0; (at = dom.find("<rect class=\"bar ", at)) != std::string::npos; ++at) {
    ++bars;
  }
  EXPECT_EQ(bars, 5u * static_cast<std::size_t>(GetParam().types));
  const std::string last = GetParam().prefix + std::to_string(GetParam().types - 1);
  EXPECT_NE(dom.find("<title>" + last + "</title>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    StatisticsPage, ManyTypesPage,
    ::testing::Values(ManyTypesCase{"fifty long names", 50,
                                    "ActuatingSystemNumberOfAPipingNetworkSegmentClass"},
                      ManyTypesCase{"thirty thousand", 30000, "T"}),
    kolv_test::CaseNameOfRow());

// A real plant's model: 44 classes with long names and counts from 1 to 40 (and one more
// whose name is markup), and a rules file
// whose one rule acts on nothing. Its page is measured by a script the test adds to a copy of
// it: the page's own layout, as the browser drew it, at an 800 and a 1,400 pixel window.
class PlantPage : public StatisticsPageTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    const char* const roots[] = {"ActuatingSystemNumberLabel",     "PipingNetworkSegment",
                                 "ProcessInstrumentationFunction", "InstrumentationLoopFunction",
                                 "PipingComponentWithNozzles",     "EquipmentNozzleConnection",
                                 "SignalConveyingFunctionLine",    "ProcessSignalGeneratingSystem",
                                 "PipeFlowArrowAnnotation",        "PipingNetworkSystemBranch",
                                 "ActuatingFunctionSymbol"};
    const auto model = scratch_.path() / "plant.xml";
    std::ofstream out(model, std::ios::binary);
    out << "<PlantModel>\n";
    int id = 0;
    for (int i = 0; i < 44; ++i) {
      const std::string type = std::string(roots[i % 11]) + (i < 11 ? "" : std::to_string(i / 11));
      for (int n = 0; n < 1 + (i * 17) % 40; ++n) {
        out << "<Item ID=\"I" << ++id << "\" ComponentClass=\"" << type << "\"/>\n";
      }
      types_.push_back(type);
    }
    // A class whose name is markup, with a script that would mark the page if it ran.
    out << "<Item ID=\"X\" ComponentClass=\"&lt;img src=x "
           "onerror=&quot;document.body.dataset.ran=1&quot;&gt;\"/>\n";
    types_.push_back("<img src=x onerror=\"document.body.dataset.ran=1\">");
    out << "</PlantModel>\n";
    out.close();
    const auto rules = scratch_.path() / "rules.xml";
    std::ofstream(rules, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MergeSet>\n  <Merge>\n"
           "    <Operation Action=\"merge\"/>\n    <Selection S3DType=\"NoSuchClass\"/>\n"
           "  </Merge>\n</MergeSet>\n";
    const ProgramRun demo = kolv_test::RunProgram(
        XMPLANT_DEMO, "--model " + Quote(model.string()) + " --rules " + Quote(rules.string()) +
                          " --html " + Quote(Page().string()) + " 2>/dev/null >/dev/null; exit $?");
    ASSERT_EQ(demo.status, 0) << demo.output;
  }

  // The page's layout in a window `windowWidth` wide after typing `filter` into its filter
  // box, as boxes of [left, top, right, bottom] in the document's pixels.
  nlohmann::json Measure(int windowWidth, const std::string& filter = "") {
    std::string page = ReadFile(Page());
    const std::string probe = R"js(<script>
(function () {
  const box = (e) => { const r = e.getBoundingClientRect();
    return [r.left + scrollX, r.top + scrollY, r.right + scrollX, r.bottom + scrollY]; };
  const heading = (start) => [...document.querySelectorAll("h2")].find(
      (h) => h.textContent.startsWith(start));
  const filter = document.getElementById("filter");
  filter.value = FILTER;
  filter.dispatchEvent(new Event("input"));
  const result = {
    documentWidth: document.documentElement.scrollWidth,
    windowWidth: innerWidth,
    windowHeight: innerHeight,
    scriptRan: document.body.dataset.ran !== undefined,
    totals: box(document.getElementById("totals")),
    failures: box(heading("Failures")),
    idle: box(document.getElementById("idle-rules")),
    counts: [...document.querySelectorAll("#chart g.row")].filter(
        (row) => row.style.display !== "none").map((row) => ({type: row.dataset.type,
        boxes: [...row.querySelectorAll("text.value")].map(box)}))
  };
  const out = document.createElement("pre");
  out.id = "probe";
  // Escaped in the JSON itself, so that the dumped markup carries no entity to decode.
  out.textContent = JSON.stringify(result).replace(
      /[<>&]/g, (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
  document.body.appendChild(out);
})();
</script>
)js";
    const std::string script =
        std::regex_replace(probe, std::regex("FILTER"), nlohmann::json(filter).dump());
    page.insert(page.rfind("</body>"), script);
    const auto probed = scratch_.path() / "probed.html";
    std::ofstream(probed, std::ios::binary) << page;
    const std::string dom = Browser("--dump-dom", windowWidth, probed);
    std::smatch found;
    if (!std::regex_search(dom, found, std::regex(R"re(<pre id="probe">([^<]*)</pre>)re"))) {
      ADD_FAILURE() << "no measurement in " << dom.substr(0, 2000);
      return nlohmann::json::object();
    }
    return nlohmann::json::parse(found[1].str());
  }

  std::vector<std::string> types_;
};

bool Overlap(const nlohmann::json& a, const nlohmann::json& b) {
  return std::min(a[2].get<double>(), b[2].get<double>()) >
             std::max(a[0].get<double>(), b[0].get<double>()) &&
         std::min(a[3].get<double>(), b[3].get<double>()) >
             std::max(a[1].get<double>(), b[1].get<double>());
}

// No sideways scroll, what a reader acts on within the first screen, every class's five
// counts shown and no two of them drawn over each other; a screenshot of the page is kept in
// the test's folder.
TEST_P(PlantPage, FitsTheWindowWithReadableCounts) {
  const int window = GetParam();
  const auto shot = scratch_.path() / ("plant-" + std::to_string(window) + ".png");
  Browser("--screenshot=" + Quote(shot.string()), window);
  EXPECT_EQ(ReadPng(shot.string()).width, window);
  const nlohmann::json layout = Measure(window);
  ASSERT_TRUE(layout.contains("counts"));
  EXPECT_LE(layout["documentWidth"].get<int>(), layout["windowWidth"].get<int>());
  EXPECT_FALSE(layout["scriptRan"].get<bool>()) << "a class's name ran as a script";
  const double screen = layout["windowHeight"].get<double>();
  for (const char* part : {"totals", "failures", "idle"}) {
    EXPECT_LE(layout[part][3].get<double>(), screen) << part << " below the first screen";
  }
  std::vector<nlohmann::json> boxes;
  std::vector<std::string> shownTypes;
  for (const auto& row : layout["counts"]) {
    shownTypes.push_back(row["type"]);
    EXPECT_EQ(row["boxes"].size(), 5u) << row["type"];
    boxes.insert(boxes.end(), row["boxes"].begin(), row["boxes"].end());
  }
  std::vector<std::string> all = types_;
  std::sort(all.begin(), all.end());
  std::sort(shownTypes.begin(), shownTypes.end());
  EXPECT_EQ(shownTypes, all);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_GT(boxes[i][2].get<double>(), boxes[i][0].get<double>()) << "count " << i;
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      EXPECT_FALSE(Overlap(boxes[i], boxes[j]))
          << "counts " << i << " and " << j << ": " << boxes[i] << " " << boxes[j];
    }
  }
  // One compact row a class: the 44 of them within about two screens.
  EXPECT_LE(boxes.back()[3].get<double>(), 2 * screen);
}

// The filter box keeps the classes that hold its text, laid out from the chart's top with no
// gap, and an empty text brings them all back.
TEST_P(PlantPage, FilterKeepsTheClassesHoldingItsText) {
  const nlohmann::json all = Measure(GetParam());
  const nlohmann::json piping = Measure(GetParam(), "Piping");
  ASSERT_TRUE(all.contains("counts") && piping.contains("counts"));
  std::vector<std::string> expected;
  for (const std::string& type : types_) {
    if (type.find("Piping") != std::string::npos) {
      expected.push_back(type);
    }
  }
  std::vector<std::string> shown;
  for (const auto& row : piping["counts"]) {
    shown.push_back(row["type"]);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);
  ASSERT_FALSE(piping["counts"].empty());
  // The first kept row stands where the first row of the whole chart stood.
  EXPECT_EQ(piping["counts"][0]["boxes"][0][1], all["counts"][0]["boxes"][0][1]);
  EXPECT_EQ(Measure(GetParam(), "NoClassHoldsThis")["counts"].size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(StatisticsPage, PlantPage, ::testing::Values(800, 1400));

}  // namespace
