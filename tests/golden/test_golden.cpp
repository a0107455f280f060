// Small boards after a fixed number of ticks with a fixed seed, compared with
// the pictures in data/. A picture changes only with a reason in its commit:
// DOVOREZ_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/png/png_io.h"
#include "support/sign_fixture.h"
#include "support/test_support.h"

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
  s.questionColor = c.que;
  s.answerColor = c.ans;
  s.fontSize = c.size;
  s.scrollSpeed = c.speed;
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

// The pictures above are only as good as the PNG files that hold them:
// every channel of every pixel of an odd-sized picture (drawn into a view
// whose pitch is wider than its rows) comes back as written, and no
// temporary file is left; a file that cannot be written or read is an error.
TEST(PngFiles, WrittenPicturesReadBackExactly) {
  test::ScratchDir dir;
  Surface wide(9, 5, Rgb(1, 1, 1));
  PixelView v = wide.view();
  v.width = 7;  // seven of nine columns, rows still nine pixels apart
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) v.Row(y)[x] = Rgb(30 * x + 1, 50 * y + 2, 7 * (x + y) + 3);
  const std::string path = dir.Name("p.png");
  ASSERT_TRUE(WritePng(path, v).ok());
  auto back = ReadPng(path);
  ASSERT_TRUE(back.ok()) << back.status().message();
  ASSERT_EQ(back.value().width(), 7);
  ASSERT_EQ(back.value().height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(back.value().view().Row(y)[x], v.Row(y)[x]) << x << "," << y;
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);

  EXPECT_FALSE(WritePng(dir.Name("no/such/folder/p.png"), v).ok());
  std::filesystem::create_directory(dir.path() / "taken.png");  // a folder where the file goes
  EXPECT_FALSE(WritePng(dir.Name("taken.png"), v).ok());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "taken.png.part"));
  // A named pipe under the name stays one: the picture is refused, not
  // renamed over it.
  ASSERT_EQ(::mkfifo(dir.Name("pipe.png").c_str(), 0600), 0);
  const Status onPipe = WritePng(dir.Name("pipe.png"), v);
  EXPECT_NE(onPipe.message().find("not a regular file"), std::string::npos) << onPipe.message();
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "pipe.png"));
  EXPECT_FALSE(ReadPng(dir.Name("missing.png")).ok());
  // A disk that fills up while the picture is written (a file size limit
  // stands in for it): an error, and neither the file nor its temporary.
  {
    Surface noise(300, 300);
    uint32_t x = 12345;
    for (int y = 0; y < 300; ++y)
      for (int i = 0; i < 300; ++i) noise.view().Row(y)[i] = (x = x * 1103515245 + 12345) >> 8;
    const Status full = [&] {
      test::FileSizeLimit disk(20000);
      return WritePng(dir.Name("full.png"), noise.view());
    }();
    EXPECT_FALSE(full.ok());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "full.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "full.png.part"));
  }
  std::ofstream(dir.path() / "text.png") << "not a picture";
  EXPECT_FALSE(ReadPng(dir.Name("text.png")).ok());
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
