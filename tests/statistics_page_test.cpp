// The demo's HTML statistics page in a real browser (headless Chromium): it loads without a
// console message, its script draws one bar per type and tally with the height the store's
// counts give, and a screenshot shows those bars.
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

#include "ProgramRun.h"
#include "TestEnvironment.h"

namespace {

using kolv_test::ProgramRun;
using kolv_test::Quote;

const char* const kSeries[] = {"read", "created", "discarded"};
constexpr int kPlotHeight = 240;  // the chart's bar area, in pixels

struct Bar {
  std::string series;
  unsigned long long count = 0;
  int height = 0;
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
  std::string Browser(const std::string& arguments) {
    const auto log = scratch_.path() / "browser.log";
    std::string flags =
        "--headless --disable-gpu --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --enable-logging=stderr --v=0 "
        "--force-device-scale-factor=1 --window-size=1400,1000 --user-data-dir=" +
        Quote((scratch_.path() / ("profile" + std::to_string(++runs_))).string());
    if (geteuid() == 0) {
      flags += " --no-sandbox";  // the browser refuses to run as root with its sandbox
    }
    // RunProgram appends its own redirection, which then applies to `exit` alone.
    const ProgramRun run = kolv_test::RunProgram(
        KOLV_CHROMIUM, flags + " " + arguments + " " + Quote("file://" + Page().string()) + " 2>" +
                           Quote(log.string()) + "; exit $?");
    log_ = ReadFile(log);
    EXPECT_EQ(run.status, 0) << log_;
    return run.output;
  }

  // The bars the store's tallies call for, type by type in ascending order, each with the
  // height the page must give it.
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
    std::vector<Bar> bars;
    for (auto& [type, counts] : byType) {
      for (const char* series : kSeries) {
        const unsigned long long count = counts[series];
        const int height = static_cast<int>(
            std::lround(static_cast<double>(count) * kPlotHeight / static_cast<double>(largest)));
        bars.push_back({series, count, height});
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
TEST_F(StatisticsPageTest, DrawsOneBarPerTypeAndTallyWithTheStoresHeights) {
  const std::string dom = Browser("--dump-dom");
  const std::regex rect(
      R"re(<rect class="bar (\w+)" x="\d+" y="\d+" width="\d+" height="(\d+)" data-type="[^"]*" data-count="(\d+)")re");
  std::vector<Bar> drawn;
  for (std::sregex_iterator it(dom.begin(), dom.end(), rect), end; it != end; ++it) {
    drawn.push_back({(*it)[1], std::stoull((*it)[3]), std::stoi((*it)[2])});
  }
  const std::vector<Bar> expected = ExpectedBars();
  ASSERT_EQ(drawn.size(), expected.size()) << dom;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("bar " + std::to_string(i));
    EXPECT_EQ(drawn[i].series, expected[i].series);
    EXPECT_EQ(drawn[i].count, expected[i].count);
    EXPECT_EQ(drawn[i].height, expected[i].height);
  }
}

// In the screenshot, the row just above the chart's base line crosses every bar that has a
// height: runs of each tally's colour, left to right, each as tall as its bar.
TEST_F(StatisticsPageTest, ScreenshotShowsTheBars) {
  const auto shot = scratch_.path() / "statistics.png";
  Browser("--screenshot=" + Quote(shot.string()));
  const Image image = ReadPng(shot.string());
  ASSERT_GT(image.width, 0);
  const std::map<std::string, std::vector<unsigned char>> colours = {
      {"read", {0x1f, 0x77, 0xb4}},
      {"created", {0x2c, 0xa0, 0x2c}},
      {"discarded", {0xd6, 0x27, 0x28}}};
  const auto seriesAt = [&](int x, int y) -> std::string {
    for (const auto& [series, c] : colours) {
      const unsigned char colour[3] = {c[0], c[1], c[2]};
      if (image.Is(x, y, colour))
        return series;
    }
    return "";
  };
  // The base line: the lowest row holding a bar colour.
  int base = -1;
  for (int y = image.height - 1; y >= 0 && base < 0; --y) {
    for (int x = 0; x < image.width && base < 0; ++x) {
      if (!seriesAt(x, y).empty())
        base = y;
    }
  }
  ASSERT_GE(base, 0) << "no bar in the screenshot";
  std::vector<Bar> shown;
  for (int x = 0; x < image.width;) {
    const std::string series = seriesAt(x, base);
    int end = x + 1;
    while (end < image.width && !series.empty() && seriesAt(end, base) == series)
      ++end;
    if (!series.empty()) {
      const int middle = (x + end) / 2;
      int top = base;
      while (top > 0 && seriesAt(middle, top - 1) == series)
        --top;
      shown.push_back({series, 0, base - top + 1});
    }
    x = end;
  }
  std::vector<Bar> expected = ExpectedBars();
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [](const Bar& bar) { return bar.height == 0; }),
                 expected.end());
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("bar " + std::to_string(i));
    EXPECT_EQ(shown[i].series, expected[i].series);
    EXPECT_EQ(shown[i].height, expected[i].height);
  }
}

}  // namespace
