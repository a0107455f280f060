// The settings window's model: layout, version line, pickers, font list, OK
// check, file choice and what OK and Cancel store.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "display/bitmap.h"
#include "questions/cp932.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/settings_model.h"
#include "support/test_raster.h"
#include "support/test_support.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace dovorez {
namespace {

TEST(Layout, NineLoadControlsKeepTheirPixelsAndTheRestScale) {
  const auto& layout = SettingsLayout();
  EXPECT_EQ(layout.size(), 22u);
  std::set<std::string> load;
  std::set<int> tabs;
  for (const Control& c : layout) {
    if (c.placedAtLoad) load.insert(c.name);
    tabs.insert(c.tab);
  }
  EXPECT_EQ(load, (std::set<std::string>{"cmdFileOpen", "txtFilePath", "lstFontList", "Frame1(0)",
                                         "Frame1(1)", "Frame1(2)", "lblFontStyle", "cmdButton(0)",
                                         "cmdButton(1)"}));
  EXPECT_EQ(tabs.size(), layout.size());
  EXPECT_EQ(ControlRect(FindControl("txtFilePath"), 12, 12), (Rect{16, 24, 437, 43}));
  EXPECT_EQ(ControlRect(FindControl("Label1(0)"), 12, 12), (Rect{20, 10, 91, 31}));
  EXPECT_EQ(ControlRect(FindControl("picSpeed"), 15, 15), (Rect{8, 20, 129, 61}));
  EXPECT_EQ(FindControl("picColorType(1)").container, "Frame1(0)");
  EXPECT_EQ(WindowRectOf(FindControl("picColorType(1)"), 15, 15), (Rect{232, 116, 302, 137}));
  EXPECT_EQ(ControlFontPoints(15), 10);
  EXPECT_EQ(ControlFontPoints(12), 8);
  EXPECT_EQ(ControlFontPoints(10), 6);
  EXPECT_EQ(SampleFontPoints(2), 32);
}

TEST(Layout, VersionLine) { EXPECT_EQ(VersionLine(), "DO Vorez Version 1.0 Level 0"); }

TEST(Pickers, KnobSpriteFromTheTable) {
  const PixelView k = KnobSprite().view();
  const Pixel H = Rgb(226, 226, 255), L = Rgb(179, 192, 255), D = Rgb(69, 129, 232);
  struct P {
    int x, y;
    Pixel c;
  };
  for (P p : std::vector<P>{{0, 0, H},
                            {8, 0, kBlack},
                            {1, 1, L},
                            {7, 12, D},
                            {0, 13, kWhite},
                            {1, 13, H},
                            {6, 13, D},
                            {4, 16, kBlack},
                            {3, 16, kWhite},
                            {9, 0, kWhite},
                            {9, 13, kBlack},
                            {10, 13, kWhite},
                            {13, 16, kWhite},
                            {12, 16, kBlack},
                            {17, 15, kBlack}})
    EXPECT_EQ(k.Row(p.y)[p.x], p.c) << p.x << "," << p.y;
}

TEST(Pickers, ClickPositions) {
  const std::pair<double, int> colors[] = {{0, 0},  {15, 0},   {16, 1},   {47, 2}, {48, 3},
                                           {69, 3}, {14.5, 0}, {15.5, 1}, {-3, 0}};
  for (auto [x, c] : colors) EXPECT_EQ(ColorHit(x), c) << x;
  const std::pair<double, int> speeds[] = {{42, 0}, {43, 1}, {85, 1}, {86, 2}, {120, 2}, {-1, 0}};
  for (auto [x, s] : speeds) EXPECT_EQ(SpeedHit(x), s) << x;
}

TEST(Pickers, ColourFrameIsGreenAroundTheChosenDotOnly) {
  Surface p(kColorPickerWidth, kColorPickerHeight);
  DrawColorMark(p.view(), 3);
  DrawColorMark(p.view(), 1);
  const Pixel green = Rgb(0, 255, 0);
  EXPECT_EQ(p.view().Row(1)[17], green);
  EXPECT_EQ(p.view().Row(14)[31], green);
  EXPECT_EQ(p.view().Row(7)[17], green);
  EXPECT_NE(p.view().Row(1)[16], green);
  EXPECT_NE(p.view().Row(1)[49], green);                           // the earlier frame is gone
  EXPECT_EQ(p.view().Row(7)[24], LampBitmap().view().Row(7)[24]);  // the dot stays
  EXPECT_EQ(p.view().Row(18)[5], kBlack);
}

TEST(Pickers, SpeedBarKnobMarksGrooveAndCaption) {
  test::TestFont font(13);
  SystemColors colors;
  colors.windowText = Rgb(1, 2, 3);
  Surface p(kSpeedPickerWidth, kSpeedPickerHeight);
  DrawSpeedBar(p.view(), 1, font, colors);
  const PixelView v = p.view();
  EXPECT_EQ(v.Row(17)[60], kBlack);             // the knob's point on the middle mark
  EXPECT_EQ(v.Row(2)[57], Rgb(179, 192, 255));  // its body
  EXPECT_EQ(v.Row(14)[56], colors.buttonFace);  // outside the knob shape
  for (int x : {4, 60, 116}) {
    EXPECT_EQ(v.Row(18)[x], colors.windowText);
    EXPECT_EQ(v.Row(21)[x], colors.windowText);
  }
  EXPECT_EQ(v.Row(22)[4], colors.buttonFace);
  EXPECT_EQ(v.Row(7)[5], colors.shadow);  // the groove's sunken edge
  EXPECT_EQ(v.Row(9)[117], colors.highlight);
  int captionPixels = 0;
  for (int y = 25; y < 41; ++y)
    for (int x = 0; x < 121; ++x) captionPixels += v.Row(y)[x] == colors.windowText;
  EXPECT_GT(captionPixels, 20);
  DrawSpeedBar(p.view(), 0, font, colors);
  EXPECT_EQ(v.Row(17)[4], kBlack);
  EXPECT_EQ(v.Row(17)[60], colors.buttonFace);
}

TEST(FontList, FilterTrimDropAndSelectLastExactMatch) {
  std::string sjisBytes = cp932::Encode("ＭＳ 明朝");
  sjisBytes.resize(64, '\0');
  const std::vector<FontEntry> enumerated = {
      {"Arial", false, false},
      {"IPAGothic", false, true},
      {sjisBytes, true, true},
      {"@IPAGothic", false, true},
      {std::string("\0junk", 5), false, true},
      {"  ipagothic ", false, true},
      {"IPAGothic", false, true},
      {"IPAMincho", false, true},
  };
  FontList list = BuildFontList(enumerated, "IPAGothic");
  EXPECT_EQ(list.entries, (std::vector<std::string>{"IPAGothic", "ＭＳ 明朝", "ipagothic",
                                                    "IPAGothic", "IPAMincho"}));
  EXPECT_EQ(list.selected, 3);
  EXPECT_EQ(BuildFontList(enumerated, "ipaGOTHIC").selected, -1);
  EXPECT_EQ(BuildFontList({}, "x").entries.size(), 0u);
}

TEST(FileChoice, SizeRule) {
  const std::pair<uint64_t, bool> sizes[] = {
      {0, false}, {350, false}, {351, true}, {352, false}, {702, true}};
  for (auto [n, ok] : sizes) EXPECT_EQ(AcceptableQuestionFileSize(n), ok) << n;
}

TEST(FileChoice, OpenFileRequestFromTheStringTable) {
  OpenFileRequest r = MakeOpenFileRequest("", "C:\\Savers\\");
  EXPECT_EQ(r.filters, (std::vector<FilterPair>{{"KX問題ﾌｧｲﾙ (*.kxd)", "*.kxd"},
                                                {"全てのﾌｧｲﾙ (*.*)", "*.*"}}));
  EXPECT_EQ(r.startFolder, "C:\\Savers\\");
  EXPECT_EQ(r.title, "問題を読む");
  EXPECT_EQ(MakeOpenFileRequest("D:\\q\\a.kxd", "C:\\").startFolder, "D:\\q\\a.kxd");
}

TEST(FileChoice, OkCheckLooksThePathUpAsTyped) {
  test::ScratchDir dir;
  const std::string file = dir.Write("quiz.kxd", std::string(351, ' '));
  dir.Write(".hidden.kxd", std::string(351, ' '));
  const std::string hidden = dir.Name(".hidden.kxd");
#ifdef _WIN32
  SetFileAttributesW(std::filesystem::path(dir.path() / ".hidden.kxd").c_str(),
                     FILE_ATTRIBUTE_HIDDEN);
#endif
  std::filesystem::create_directory(dir.path() / "folder.kxd");
  struct Case {
    std::string typed;
    bool passes;
  };
  const Case cases[] = {
      {file, true},
      {dir.Name("folder.kxd"), false},
      {hidden, false},
      {dir.Name("*.kxd"), true},
      {dir.Name("q?iz.kxd"), true},
      {dir.Name("*.none"), false},
      {dir.Name("f*"), false},  // only the folder matches
      {"", true},
      {"    ", true},
      {dir.Name("missing.kxd"), false},
      {std::string(5000, 'a'), false},
      {std::string("nul\0inside", 10), false},
      {dir.Name("bad<>|name"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathPassesOkCheck(c.typed, DefaultEnv()), c.passes) << c.typed;
}

class ScriptedChooser : public FileChooser {
 public:
  std::optional<std::string> Ask(const OpenFileRequest& r) override {
    requests.push_back(r);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<std::optional<std::string>> answers;
  std::vector<OpenFileRequest> requests;
};

TEST(FileChoice, BrowseAsksAgainAfterEachRefusalUntilAcceptedOrCancelled) {
  test::MemEnv env;
  env.files = {{"a350", std::string(350, 'x')},
               {"a352", std::string(352, 'x')},
               {"empty", ""},
               {"a702", std::string(702, 'x')}};
  struct Case {
    std::vector<std::optional<std::string>> answers;
    std::string result;
    size_t boxes;
  };
  const Case cases[] = {
      {{"a350", "a352", "empty", std::nullopt}, "", 3},
      {{"a350", std::string("a702\0\0\0", 7)}, "a702", 1},
      {{"missing", std::nullopt}, "", 1},
      {{std::nullopt}, "", 0},
  };
  for (const Case& c : cases) {
    ScriptedChooser chooser;
    chooser.answers.assign(c.answers.begin(), c.answers.end());
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    EXPECT_EQ(BrowseQuestionFile(chooser, env, messages, MakeOpenFileRequest("", "/app/")),
              c.result);
    ASSERT_EQ(boxes.shown.size(), c.boxes);
    for (const auto& b : boxes.shown) {
      EXPECT_EQ(b.style, BoxStyle::kStopOk);
      EXPECT_EQ(b.text, "指定されたFileは使用出来ません、\r\nFileを指定し直して下さい。");
    }
  }
}

struct ModelRun {
  explicit ModelRun(Settings s) : boxes(), messages(boxes), font(13) {
    g.settings = s;
    g.strAppPath = "/app/";
    g.lngTwipX = g.lngTwipY = 15;
    model = std::make_unique<SettingsModel>(g, env, messages, store, font, SystemColors{});
    model->Load({{"IPAGothic", false, true}, {"IPAMincho", false, true}});
  }
  Globals g;
  test::MemEnv env;
  test::MemStore store;
  test::RecordingBoxes boxes;
  Messages messages;
  test::TestFont font;
  std::unique_ptr<SettingsModel> model;
};

Settings Stored() {
  Settings s;
  s.strFontType = "IPAMincho";
  s.bytQueColor = 2;
  s.bytAnsColor = 3;
  s.bytFontSize = 1;
  s.bytScrollSpd = 0;
  return s;
}

TEST(SettingsModel, LoadStartsFromTheSettings) {
  ModelRun run(Stored());
  EXPECT_EQ(run.model->strVersion(), "DO Vorez Version 1.0 Level 0");
  EXPECT_EQ(run.model->selectedFont(), 1);
  EXPECT_EQ(run.model->selectedSize(), 1);
  EXPECT_EQ(run.model->sampleFace(), "IPAMincho");
  EXPECT_EQ(run.model->samplePoints(), 24);
  EXPECT_EQ(run.model->lngDlgQueColor(), 2);
  EXPECT_EQ(run.model->colorPicker(0).Row(1)[33], Rgb(0, 255, 0));
  EXPECT_EQ(run.model->colorPicker(1).Row(1)[49], Rgb(0, 255, 0));
  EXPECT_EQ(run.model->speedPicker().Row(17)[4], kBlack);  // knob at "Fast"
}

TEST(SettingsModel, ClicksChangeOnlyTheirOwnPickerAndSizeChangesAtOnce) {
  ModelRun run(Stored());
  run.model->ColorClick(1, 15);
  EXPECT_EQ(run.model->lngDlgAnsColor(), 0);
  EXPECT_EQ(run.model->lngDlgQueColor(), 2);
  EXPECT_EQ(run.model->colorPicker(0).Row(1)[33], Rgb(0, 255, 0));
  EXPECT_EQ(run.model->colorPicker(1).Row(1)[1], Rgb(0, 255, 0));
  run.model->SpeedClick(86);
  EXPECT_EQ(run.model->lngDlgScrollSpd(), 2);
  EXPECT_EQ(run.model->speedPicker().Row(17)[116], kBlack);
  run.model->SizeClick(2);
  EXPECT_EQ(run.g.settings.bytFontSize, 2);
  EXPECT_EQ(run.model->samplePoints(), 32);
  run.model->FontClick(0);
  EXPECT_EQ(run.model->sampleFace(), "IPAGothic");
  EXPECT_TRUE(run.store.writes.empty());  // Cancel is simply closing: nothing stored
  EXPECT_EQ(run.g.settings.bytQueColor, 2);
}

TEST(SettingsModel, OkRefusesAMissingFileAndStoresNothing) {
  ModelRun run(Stored());
  EXPECT_EQ(run.model->Ok("/nowhere/q.kxd"), SettingsModel::OkOutcome::kRefused);
  ASSERT_EQ(run.boxes.shown.size(), 1u);
  EXPECT_EQ(run.boxes.shown[0].style, BoxStyle::kPlain);
  EXPECT_EQ(run.boxes.shown[0].caption, "File読込Error");
  EXPECT_TRUE(run.store.writes.empty());
}

TEST(SettingsModel, OkStoresTrimmedPathSelectedFaceAndWorkingCopies) {
  ModelRun run(Stored());
  run.env.files["q.kxd"] = std::string(351, ' ');
  run.model->ColorClick(0, 50);
  run.model->SpeedClick(50);
  EXPECT_EQ(run.model->Ok("q.kxd"), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["File Path"], "q.kxd");
  EXPECT_EQ(run.store.values["Font Type"], "IPAMincho");
  EXPECT_EQ(run.store.values["Que Color"], "3");
  EXPECT_EQ(run.store.values["Ans Color"], "3");
  EXPECT_EQ(run.store.values["Font Size"], "1");
  EXPECT_EQ(run.store.values["ScrollSpd"], "1");
  EXPECT_EQ(run.store.writes.size(), 6u);
}

TEST(SettingsModel, OkWithoutChangesRewritesTheSameTextAndNoSelectionStoresEmptyFace) {
  Settings s = Stored();
  s.strFontType = "Not Installed";
  ModelRun run(s);
  EXPECT_EQ(run.model->selectedFont(), -1);
  EXPECT_EQ(run.model->sampleFace(), "Not Installed");
  EXPECT_EQ(run.model->Ok("   "), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["File Path"], "");
  EXPECT_EQ(run.store.values["Font Type"], "");
  EXPECT_EQ(run.store.values["Que Color"], "2");
}

TEST(SettingsModel, StoredValuesOutOfRangeOpenDrawAndSaveUnchanged) {
  Settings s = Stored();
  s.bytFontSize = 7;
  s.bytQueColor = 9;
  s.bytAnsColor = 255;
  s.bytScrollSpd = 200;
  ModelRun run(s);
  EXPECT_EQ(run.model->selectedSize(), -1);
  EXPECT_EQ(run.model->colorPicker(0).Row(1)[1], Rgb(0, 255, 0));  // shown as the saver shows it
  EXPECT_EQ(run.model->speedPicker().Row(17)[116], kBlack);        // slowest
  EXPECT_EQ(run.model->Ok(""), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["Que Color"], "9");
  EXPECT_EQ(run.store.values["Ans Color"], "255");
  EXPECT_EQ(run.store.values["ScrollSpd"], "200");
  EXPECT_EQ(run.store.values["Font Size"], "7");
}

class FailingStore : public test::MemStore {
 public:
  Status Write(const KeyValues&) override { return Status::Error("disk full"); }
};

TEST(SettingsModel, AFailedSaveIsReportedNotSwallowed) {
  Globals g;
  g.settings = Stored();
  test::MemEnv env;
  FailingStore store;
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  test::TestFont font(13);
  SettingsModel model(g, env, messages, store, font, SystemColors{});
  model.Load({});
  EXPECT_EQ(model.Ok(""), SettingsModel::OkOutcome::kSaveFailed);
  EXPECT_EQ(model.saveError(), "disk full");
}

}  // namespace
}  // namespace dovorez
