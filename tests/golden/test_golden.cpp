// Small boards after a fixed number of ticks with a fixed seed, compared with
// the pictures in data/. A picture changes only with a reason in its commit:
// DOVOREZ_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/png/png_io.h"
#include "support/sign_fixture.h"

namespace dovorez {
namespace {

void Check(const std::string& name, const Surface& shown) {
  const std::string path = std::string(DOVOREZ_GOLDEN_DIR) + "/" + name + ".png";
  if (std::getenv("DOVOREZ_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WritePng(path, shown.view()).ok());
    return;
  }
  auto want = ReadPng(path);
  ASSERT_TRUE(want.ok()) << path << " is missing; run with DOVOREZ_UPDATE_GOLDEN=1";
  ASSERT_EQ(want.value().width(), shown.width());
  ASSERT_EQ(want.value().height(), shown.height());
  int differ = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      differ += want.value().view().Row(y)[x] != shown.view().Row(y)[x];
  EXPECT_EQ(differ, 0) << name << ": " << differ << " pixels differ";
}

struct GoldenCase {
  const char* name;
  bool preview;
  int w, h, ticks;
  uint8_t que, ans, size, speed;
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesThePicture) {
  const GoldenCase& c = GetParam();
  Settings s;
  s.bytQueColor = c.que;
  s.bytAnsColor = c.ans;
  s.bytFontSize = c.size;
  s.bytScrollSpd = c.speed;
  if (c.preview) {
    test::PreviewRun run(test::PreviewGlobals(c.w, c.h, s));
    for (int i = 0; i < c.ticks; ++i) run.Tick();
    Check(c.name, run.window.screen());
  } else {
    test::ScreenRun run(test::ScreenGlobals(c.w, c.h, s), {7, true, false});
    for (int i = 0; i < c.ticks; ++i) run.Tick();
    Check(c.name, run.window.screen());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, Golden,
    ::testing::Values(GoldenCase{"intro_reveal", false, 240, 200, 12, 2, 3, 0, 1},
                      GoldenCase{"intro_wipe", false, 240, 200, 30, 0, 1, 1, 1},
                      GoldenCase{"ticker_question", false, 320, 240, 80, 0, 1, 0, 0},
                      GoldenCase{"ticker_answer", false, 320, 240, 395, 1, 3, 0, 0},
                      // Slower speeds feed two and one lamp columns per tick.
                      GoldenCase{"ticker_speed1", false, 320, 240, 110, 0, 1, 0, 1},
                      GoldenCase{"ticker_speed2", false, 320, 240, 150, 2, 3, 0, 2},
                      GoldenCase{"preview", true, 152, 112, 150, 3, 2, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dovorez
