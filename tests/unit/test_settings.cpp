// The six settings: conversion, defaults, errors that name key and place, the
// key file's text form, and the real stores read back after writing.
#include <gtest/gtest.h>

#include <algorithm>

#include "startup/keyfile.h"
#include "startup/settings.h"
#include "support/test_support.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/win32/win32_registry.h"
#else
#include <sys/stat.h>

#include "platform/posix/keyfile_store.h"
#endif

namespace dovorez {
namespace {

TEST(ConvertByte, AcceptsDecimal0To255WithSpacesOnly) {
  struct Case {
    const char* text;
    std::optional<uint8_t> value;
  };
  const Case cases[] = {{"0", 0},
                        {"3", 3},
                        {" 3 ", 3},
                        {"255", 255},
                        {"007", 7},
                        {"256", std::nullopt},
                        {"", std::nullopt},
                        {"  ", std::nullopt},
                        {"-1", std::nullopt},
                        {"1.5", std::nullopt},
                        {"two", std::nullopt},
                        {"0x1", std::nullopt},
                        {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ConvertByte(c.text), c.value) << '"' << c.text << '"';
}

TEST(LoadSettings, FirstRunGivesDefaults) {
  test::MemStore store;
  auto s = LoadSettings(store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().strFilePath, "");
  EXPECT_EQ(s.value().strFontType, "ＭＳ ゴシック");
  EXPECT_EQ(s.value().bytQueColor, 0);
  EXPECT_EQ(s.value().bytAnsColor, 1);
  EXPECT_EQ(s.value().bytFontSize, 1);
  EXPECT_EQ(s.value().bytScrollSpd, 1);
}

TEST(LoadSettings, StoredValuesLoadAsTheyAreEvenOutOfRange) {
  test::MemStore store;
  store.values = {{"File Path", "C:\\quiz\\q.kxd"},
                  {"Font Type", "IPAGothic"},
                  {"Que Color", " 3 "},
                  {"Ans Color", "9"},
                  {"Font Size", "7"},
                  {"ScrollSpd", "200"}};
  auto s = LoadSettings(store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().strFilePath, "C:\\quiz\\q.kxd");
  EXPECT_EQ(s.value().strFontType, "IPAGothic");
  EXPECT_EQ(s.value().bytQueColor, 3);
  EXPECT_EQ(s.value().bytAnsColor, 9);
  EXPECT_EQ(s.value().bytFontSize, 7);
  EXPECT_EQ(s.value().bytScrollSpd, 200);
  EXPECT_EQ(AnsColorIndex(s.value()), 1);  // out-of-range colours show as the role's default
  EXPECT_EQ(SpeedIndex(s.value()), 2);
}

TEST(LoadSettings, UnconvertibleNumberNamesKeyTextAndPlace) {
  test::MemStore store;
  store.values = {{"Font Size", "big"}};
  auto s = LoadSettings(store);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.status().message().find("\"Font Size\""), std::string::npos);
  EXPECT_NE(s.status().message().find("\"big\""), std::string::npos);
  EXPECT_NE(s.status().message().find("memory"), std::string::npos);
  EXPECT_TRUE(store.writes.empty());
}

TEST(SaveSettings, WritesAllSixInOrderAsDecimalText) {
  test::MemStore store;
  Settings s{"/q/a.kxd", "IPAMincho", 2, 3, 0, 2};
  ASSERT_TRUE(SaveSettings(store, s).ok());
  EXPECT_EQ(store.writes, (std::vector<std::string>{"File Path", "Font Type", "Que Color",
                                                    "Ans Color", "Font Size", "ScrollSpd"}));
  auto back = LoadSettings(store);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(store.values["Que Color"], "2");
  EXPECT_EQ(back.value().strFontType, "IPAMincho");
  EXPECT_EQ(back.value().bytScrollSpd, 2);
}

TEST(KeyFile, KeepsForeignLinesAndUpdatesInPlace) {
  KeyFile kf =
      KeyFile::Parse("# my notes\n[Other]\nQue Color=9\n\n[Option]\nQue Color = 2\nExtra=keep\r\n");
  EXPECT_EQ(kf.Get("Option", "Que Color"), "2");
  EXPECT_EQ(kf.Get("Other", "Que Color"), "9");
  EXPECT_EQ(kf.Get("Option", "Font Size"), std::nullopt);
  kf.Set("Option", "Que Color", "3");
  kf.Set("Option", "Font Size", "1");
  EXPECT_EQ(kf.Serialize(),
            "# my notes\n[Other]\nQue Color=9\n\n[Option]\nQue Color=3\nExtra=keep\nFont Size=1\n");
}

TEST(KeyFile, SavedValueReadsBackWhateverTheLineEndings) {
  // A header ending in two CRs must mean the same before and after a save.
  KeyFile kf = KeyFile::Parse("[Option]\nFile Path=old\n[Other]\r\r\nFile Path=x\r\r\n");
  EXPECT_EQ(kf.Get("Option", "File Path"), "old");
  kf.Set("Option", "File Path", "new");
  EXPECT_EQ(KeyFile::Parse(kf.Serialize()).Get("Option", "File Path"), "new");
  EXPECT_EQ(KeyFile::Parse(kf.Serialize()).Get("Other", "File Path"), "x");
}

TEST(KeyFile, ValuesSurviveEscapingRoundTrip) {
  KeyFile kf;
  const std::string odd = " lead\\back\nnew\ttab=eq ";
  kf.Set("Option", "File Path", odd);
  EXPECT_EQ(KeyFile::Parse(kf.Serialize()).Get("Option", "File Path"), odd);
  const std::string text = kf.Serialize();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);  // "[Option]" and one value line
}

#ifndef _WIN32
TEST(KeyFileStore, WritesAtomicallyAndReadsBack) {
  test::ScratchDir dir;
  const std::string path = dir.Name("cfg/DOVorez/settings.ini");
  {
    KeyFileStore store(path);
    auto first = LoadSettings(store);
    ASSERT_TRUE(first.ok());  // missing file: defaults, nothing created by reading
    EXPECT_FALSE(std::filesystem::exists(path));
    Settings s = first.value();
    s.strFilePath = "/home/u/クイズ.kxd";
    s.bytQueColor = 3;
    ASSERT_TRUE(SaveSettings(store, s).ok());
  }
  KeyFileStore again(path);
  auto s = LoadSettings(again);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().strFilePath, "/home/u/クイズ.kxd");
  EXPECT_EQ(s.value().bytQueColor, 3);
  EXPECT_EQ(s.value().strFontType, "ＭＳ ゴシック");
  // No temporary files are left beside it.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path() / "cfg/DOVorez"))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(KeyFileStore, KeepsUserLinesWhenSaving) {
  test::ScratchDir dir;
  const std::string path = dir.Write("settings.ini", "; hand-written\n[Option]\nScrollSpd=0\n");
  KeyFileStore store(path);
  auto s = LoadSettings(store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().bytScrollSpd, 0);
  ASSERT_TRUE(SaveSettings(store, s.value()).ok());
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.rfind("; hand-written\n[Option]\nScrollSpd=0\n", 0), 0u) << text;
  EXPECT_NE(text.find("Font Type=ＭＳ ゴシック\n"), std::string::npos);
}

TEST(KeyFileStore, BrokenValueReportsThePath) {
  test::ScratchDir dir;
  const std::string path = dir.Write("settings.ini", "[Option]\nQue Color=red\n");
  KeyFileStore store(path);
  auto s = LoadSettings(store);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.status().message().find(path), std::string::npos);
  EXPECT_NE(s.status().message().find("\"red\""), std::string::npos);
}

TEST(KeyFileStore, DefaultPathFollowsXdg) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(KeyFileStore::DefaultPath(), "/x/conf/DOVorez/settings.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/h", 1);
  EXPECT_EQ(KeyFileStore::DefaultPath(),
            std::string(std::getenv("HOME")) + "/.config/DOVorez/settings.ini");
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}
#else
TEST(RegistryStore, WritesSixStringValuesAndReadsThemBack) {
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\DOVorez");
  RegistryStore store;
  auto first = LoadSettings(store);
  ASSERT_TRUE(first.ok());
  HKEY probe = nullptr;  // reading must not have created the key
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\DOVorez", 0, KEY_READ, &probe),
            ERROR_SUCCESS);
  Settings s = first.value();
  s.strFilePath = "C:\\クイズ\\q.kxd";
  s.bytAnsColor = 2;
  ASSERT_TRUE(SaveSettings(store, s).ok());
  auto back = LoadSettings(store);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value().strFilePath, "C:\\クイズ\\q.kxd");
  EXPECT_EQ(back.value().bytAnsColor, 2);
  DWORD type = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\DOVorez\\Option", L"Ans Color", RRF_RT_ANY,
                         &type, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\DOVorez");
}
#endif

}  // namespace
}  // namespace dovorez
