// The six settings: conversion, defaults, errors that name key and place, the
// key file's text form, and the real stores read back after writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/env.h"
#include "base/path.h"
#include "startup/keyfile.h"
#include "startup/keyfile_store.h"
#include "startup/settings.h"
#include "support/test_support.h"
#ifdef _WIN32
#include <windows.h>

#include "platform/win32/win32_registry.h"
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/posix_handles.h"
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
  EXPECT_EQ(s.value().questionFile, "");
  EXPECT_EQ(s.value().fontFace, "ＭＳ ゴシック");
  EXPECT_EQ(s.value().questionColor, 0);
  EXPECT_EQ(s.value().answerColor, 1);
  EXPECT_EQ(s.value().fontSize, 1);
  EXPECT_EQ(s.value().scrollSpeed, 1);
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
  EXPECT_EQ(s.value().questionFile, "C:\\quiz\\q.kxd");
  EXPECT_EQ(s.value().fontFace, "IPAGothic");
  EXPECT_EQ(s.value().questionColor, 3);
  EXPECT_EQ(s.value().answerColor, 9);
  EXPECT_EQ(s.value().fontSize, 7);
  EXPECT_EQ(s.value().scrollSpeed, 200);
  EXPECT_EQ(AnsColorIndex(s.value()), 1);  // out-of-range colours show as the role's default
  EXPECT_EQ(SpeedIndex(s.value()), 2);
}

// The colour and speed each stored value stands for, at both ends of the
// range the program writes and just past it.
TEST(Settings, StoredValuesStandForTheirIndexOrTheRolesDefault) {
  struct Row {
    uint8_t stored, que, ans, speed;
  };
  for (Row r :
       {Row{0, 0, 0, 0}, Row{2, 2, 2, 2}, Row{3, 3, 3, 2}, Row{4, 0, 1, 2}, Row{255, 0, 1, 2}}) {
    Settings s;
    s.questionColor = s.answerColor = s.scrollSpeed = r.stored;
    EXPECT_EQ(QueColorIndex(s), r.que) << int{r.stored};
    EXPECT_EQ(AnsColorIndex(s), r.ans) << int{r.stored};
    EXPECT_EQ(SpeedIndex(s), r.speed) << int{r.stored};
  }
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
  EXPECT_EQ(back.value().fontFace, "IPAMincho");
  EXPECT_EQ(back.value().scrollSpeed, 2);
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

// An editor may save the file with a UTF-8 byte-order mark; the first group
// header follows it.
TEST(KeyFile, AByteOrderMarkBeforeTheFirstGroupIsSkipped) {
  KeyFile kf = KeyFile::Parse("\xEF\xBB\xBF[Option]\nQue Color=2\n");
  EXPECT_EQ(kf.Get("Option", "Que Color"), "2");
  kf.Set("Option", "Que Color", "3");
  EXPECT_EQ(kf.Serialize(), "[Option]\nQue Color=3\n");
}

// A group the file does not have yet goes at its end, after one blank line.
TEST(KeyFile, ANewGroupFollowsABlankLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "[Option]\nQue Color=3\n"},
      {"[Other]\nA=1", "[Other]\nA=1\n\n[Option]\nQue Color=3\n"},
      {"[Other]\nA=1\n", "[Other]\nA=1\n\n[Option]\nQue Color=3\n"},
      {"[Other]\nA=1\n\n", "[Other]\nA=1\n\n[Option]\nQue Color=3\n"},
      {"# notes\n \t\n", "# notes\n \t\n[Option]\nQue Color=3\n"},
  };
  for (auto [before, after] : cases) {
    KeyFile kf = KeyFile::Parse(before);
    kf.Set("Option", "Que Color", "3");
    EXPECT_EQ(kf.Serialize(), after) << '"' << before << '"';
  }
}

// "[]" is a group (with no name) that ends the one before it; a value keeps
// a backslash that ends it or starts no escape (a Windows folder, say).
TEST(KeyFile, AnEmptyGroupNameEndsTheGroupAndLoneBackslashesStay) {
  KeyFile kf = KeyFile::Parse("[Option]\nQue Color=1\n[]\nQue Color=2\n");
  EXPECT_EQ(kf.Get("Option", "Que Color"), "1");
  EXPECT_EQ(kf.Get("", "Que Color"), "2");
  kf = KeyFile::Parse("[Option]\nFile Path=C:\\quiz\\\nFont Type=a\\\n");
  EXPECT_EQ(kf.Get("Option", "File Path"), "C:\\quiz\\");
  EXPECT_EQ(kf.Get("Option", "Font Type"), "a\\");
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

// The store's rules on the in-memory file system: what a missing, an
// unreadable and a full-disk file each lead to.
TEST(KeyFileStore, MissingFileGivesDefaultsAndReadingCreatesNothing) {
  test::MemEnv env;
  KeyFileStore store(env, "/cfg/DOVorez/settings.ini");
  auto s = LoadSettings(store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().fontFace, "ＭＳ ゴシック");
  EXPECT_TRUE(env.files.empty());
  EXPECT_TRUE(env.folders.empty());
  ASSERT_TRUE(SaveSettings(store, s.value()).ok());
  EXPECT_EQ(env.folders.count("/cfg/DOVorez"), 1u);
  EXPECT_EQ(env.files.count("/cfg/DOVorez/settings.ini"), 1u);
}

TEST(KeyFileStore, UnreadableFileIsAnErrorNeverDefaultsAndIsNotOverwritten) {
  test::MemEnv env;
  env.files["/s.ini"] = "[Option]\nQue Color=2\n";
  env.unreadable.insert("/s.ini");
  KeyFileStore store(env, "/s.ini");
  auto s = LoadSettings(store);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.status().message().find("/s.ini"), std::string::npos);
  EXPECT_FALSE(SaveSettings(store, Settings{}).ok());
  EXPECT_EQ(env.files["/s.ini"], "[Option]\nQue Color=2\n");
}

TEST(KeyFileStore, SaveMergesWithWhatIsOnDiskNow) {
  test::MemEnv env;
  env.files["/s.ini"] = "[Option]\nQue Color=2\n";
  KeyFileStore store(env, "/s.ini");
  auto s = LoadSettings(store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().questionColor, 2);
  // Someone adds lines by hand while the settings window is open.
  env.files["/s.ini"] = "; mine\n[Other]\nx=1\n[Option]\nQue Color=2\n";
  Settings changed = s.value();
  changed.answerColor = 3;
  ASSERT_TRUE(SaveSettings(store, changed).ok());
  const std::string& text = env.files["/s.ini"];
  EXPECT_EQ(text.rfind("; mine\n[Other]\nx=1\n[Option]\n", 0), 0u) << text;
  EXPECT_NE(text.find("Ans Color=3\n"), std::string::npos) << text;
}

// Saving makes the folder that holds the file, whatever the path's form.
TEST(KeyFileStore, SaveMakesTheFileFolder) {
  for (auto [path, folder] :
       {std::pair{"/home/u/.config/dovorez/dovorez.conf", "/home/u/.config/dovorez"},
        {"/dovorez.conf", "/"},
        {"/a/b", "/a"},
        {"dovorez.conf", "."}}) {
    test::MemEnv env;
    KeyFileStore store(env, path);
    ASSERT_TRUE(SaveSettings(store, Settings{}).ok()) << path;
    EXPECT_EQ(env.folders, std::set<std::string>{folder}) << path;
    EXPECT_TRUE(env.files.count(path)) << path;
  }
}

TEST(KeyFileStore, FailedSaveIsReportedAndKeepsTheOldFile) {
  test::MemEnv env;
  env.files["/s.ini"] = "[Option]\nQue Color=2\n";
  env.failWrites = true;
  KeyFileStore store(env, "/s.ini");
  Status st = SaveSettings(store, Settings{});
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.message().find("no space"), std::string::npos);
  EXPECT_EQ(env.files["/s.ini"], "[Option]\nQue Color=2\n");
}

// Names Windows takes for its devices wherever they stand, and names that
// only look like them.
TEST(WindowsDeviceName, DevicesInAnyCaseWithOrWithoutExtension) {
  for (const char* device : {"NUL",
                             "nul",
                             "Con",
                             "AUX",
                             "PRN",
                             "COM1",
                             "com9",
                             "LPT1",
                             "lpt0",
                             "COM0",
                             "CONIN$",
                             "conout$",
                             "NUL.kxd",
                             "nul.txt.kxd",
                             "CON.",
                             "NUL ",
                             "con .kxd",
                             "COM\xC2\xB9",
                             "lpt\xC2\xB3.png",
                             "C:\\q\\NUL",
                             "C:NUL",
                             "dir/aux.kxd",
                             "sub\\com1.kxd"})
    EXPECT_TRUE(IsWindowsDeviceName(device)) << device;
  for (const char* file :
       {"", "NULL", "nul1", "CONSOLE.kxd", "COM", "COM10", "LPTX", "xNUL", "a.NUL", "NUL_.kxd",
        "COM\xC2\xB4", "CONIN", "C:\\NUL\\q.kxd", "quiz.kxd", ".nul"})
    EXPECT_FALSE(IsWindowsDeviceName(file)) << file;
}

#ifndef _WIN32
TEST(KeyFileStore, WritesAtomicallyAndReadsBack) {
  test::ScratchDir dir;
  const std::string path = dir.Name("cfg/DOVorez/settings.ini");
  {
    KeyFileStore store(DefaultEnv(), path);
    auto first = LoadSettings(store);
    ASSERT_TRUE(first.ok());  // missing file: defaults, nothing created by reading
    EXPECT_FALSE(std::filesystem::exists(path));
    Settings s = first.value();
    s.questionFile = "/home/u/クイズ.kxd";
    s.questionColor = 3;
    ASSERT_TRUE(SaveSettings(store, s).ok());
  }
  KeyFileStore again(DefaultEnv(), path);
  auto s = LoadSettings(again);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().questionFile, "/home/u/クイズ.kxd");
  EXPECT_EQ(s.value().questionColor, 3);
  EXPECT_EQ(s.value().fontFace, "ＭＳ ゴシック");
  // No temporary files are left beside it.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path() / "cfg/DOVorez"))
    ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(KeyFileStore, KeepsUserLinesWhenSaving) {
  test::ScratchDir dir;
  const std::string path = dir.Write("settings.ini", "; hand-written\n[Option]\nScrollSpd=0\n");
  KeyFileStore store(DefaultEnv(), path);
  auto s = LoadSettings(store);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().scrollSpeed, 0);
  ASSERT_TRUE(SaveSettings(store, s.value()).ok());
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.rfind("; hand-written\n[Option]\nScrollSpd=0\n", 0), 0u) << text;
  EXPECT_NE(text.find("Font Type=ＭＳ ゴシック\n"), std::string::npos);
}

TEST(KeyFileStore, BrokenValueReportsThePath) {
  test::ScratchDir dir;
  const std::string path = dir.Write("settings.ini", "[Option]\nQue Color=red\n");
  KeyFileStore store(DefaultEnv(), path);
  auto s = LoadSettings(store);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.status().message().find(path), std::string::npos);
  EXPECT_NE(s.status().message().find("\"red\""), std::string::npos);
}

TEST(KeyFileStore, DefaultPathFollowsXdg) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(DefaultKeyFilePath(), "/x/conf/DOVorez/settings.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/h", 1);
  EXPECT_EQ(DefaultKeyFilePath(),
            std::string(std::getenv("HOME")) + "/.config/DOVorez/settings.ini");
  // Without HOME: the password database's home, never the current folder.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(DefaultKeyFilePath(), std::string(pw->pw_dir) + "/.config/DOVorez/settings.ini");
  setenv("HOME", savedHome.c_str(), 1);
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// Only absolute folders count; the password database is asked only when
// HOME is of no use; with no home at all the file goes under /.config.
TEST(KeyFileStore, PathFromXdgHomeAndPasswordDatabase) {
  struct Row {
    const char *xdg, *home, *pw, *path;
    bool asked;
  };
  const Row rows[] = {
      {"/x/conf", "/home/u", "/home/p", "/x/conf/DOVorez/settings.ini", false},
      {"rel", "/home/u", "/home/p", "/home/u/.config/DOVorez/settings.ini", false},
      {nullptr, "/home/u", "/home/p", "/home/u/.config/DOVorez/settings.ini", false},
      {"", "rel", "/home/p", "/home/p/.config/DOVorez/settings.ini", true},
      {nullptr, nullptr, "/home/p", "/home/p/.config/DOVorez/settings.ini", true},
      {nullptr, "", "p/rel", "/.config/DOVorez/settings.ini", true},
      {nullptr, nullptr, "", "/.config/DOVorez/settings.ini", true},
      {nullptr, nullptr, nullptr, "/.config/DOVorez/settings.ini", true},
      {nullptr, "/", "/home/p", "/.config/DOVorez/settings.ini", false},
  };
  for (const Row& r : rows) {
    bool asked = false;
    EXPECT_EQ(KeyFilePathFrom(r.xdg, r.home,
                              [&] {
                                asked = true;
                                return r.pw;
                              }),
              r.path)
        << (r.xdg ? r.xdg : "(unset)") << " " << (r.home ? r.home : "(unset)");
    EXPECT_EQ(asked, r.asked) << r.path;
  }
}

TEST(KeyFileStore, ALinkedFileStaysALinkAndItsTargetGetsTheValue) {
  test::ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "dotfiles");
  const std::string target = dir.Write("dotfiles/settings.ini", "[Option]\nQue Color=1\n");
  const std::string link = dir.Name("settings.ini");
  std::filesystem::create_symlink(target, link);
  KeyFileStore store(DefaultEnv(), link);
  auto s = LoadSettings(store);
  ASSERT_TRUE(s.ok());
  Settings changed = s.value();
  changed.questionColor = 3;
  ASSERT_TRUE(SaveSettings(store, changed).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  KeyFileStore again(DefaultEnv(), target);
  EXPECT_EQ(LoadSettings(again).value().questionColor, 3);
}

TEST(KeyFileStore, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  test::ScratchDir dir;
  const std::string path = dir.Name("settings.ini");
  const mode_t old = ::umask(077);
  {
    KeyFileStore store(DefaultEnv(), path);
    EXPECT_TRUE(SaveSettings(store, Settings{}).ok());
  }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::chmod(path.c_str(), 0640);
  KeyFileStore store(DefaultEnv(), path);
  EXPECT_TRUE(SaveSettings(store, Settings{}).ok());
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The usual umask: readable by all, writable by the owner.
  const std::string other = dir.Name("other.ini");
  const mode_t before = ::umask(022);
  EXPECT_TRUE(DefaultEnv().WriteFileAtomically(other, "x").ok());
  ::umask(before);
  ASSERT_EQ(::stat(other.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A settings file that is a pipe or a device cannot be read: an error at
// once, never a wait or endless reading.
TEST(KeyFileStore, PipesAndDevicesAreUnreadableNotAHang) {
  test::ScratchDir dir;
  const std::string fifo = dir.Name("fifo.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path :
       {fifo, std::string("/dev/zero"), std::string("/dev/null"), dir.path().string()}) {
    KeyFileStore store(DefaultEnv(), path);
    auto s = LoadSettings(store);
    EXPECT_FALSE(s.ok()) << path;
  }
}

// What the environment reports: a name that is missing (also below a file)
// is "not found", which the store reads as defaults; a folder, an empty
// name or a loop of links is an error, and a write through a link loop
// fails without writing anywhere.
TEST(PosixEnv, MissingAndUnreadableNamesAndLinkLoops) {
  test::ScratchDir dir;
  std::ofstream(dir.path() / "file") << "x";
  Env& env = DefaultEnv();
  EXPECT_TRUE(env.ReadFile(dir.Name("missing")).status().IsNotFound());
  EXPECT_TRUE(env.ReadFile(dir.Name("file/below")).status().IsNotFound());
  EXPECT_EQ(env.ReadFile(dir.path().string()).status().code(), StatusCode::kIoError);
  EXPECT_EQ(env.ReadFile("").status().code(), StatusCode::kError);
  EXPECT_EQ(env.ReadFile(dir.Name("file") + std::string("\0x", 2)).status().code(),
            StatusCode::kError);
  std::filesystem::create_symlink("b.ini", dir.path() / "a.ini");
  std::filesystem::create_symlink("a.ini", dir.path() / "b.ini");
  EXPECT_FALSE(env.ReadFile(dir.Name("a.ini")).ok());
  EXPECT_FALSE(env.WriteFileAtomically(dir.Name("a.ini"), "v").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "a.ini"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "b.ini"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            3);
  // A link whose target is one letter long is followed like any other.
  std::filesystem::create_symlink("f", dir.path() / "one.ini");
  ASSERT_TRUE(env.WriteFileAtomically(dir.Name("one.ini"), "v").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "one.ini"));
  EXPECT_EQ(env.ReadFile(dir.Name("f")).value(), "v");
  // Reads in pieces: up to the end, then nothing; a file that fails while
  // read (the kernel refuses reads of this one at offset 0) is an error.
  std::ofstream(dir.path() / "ten") << "0123456789";
  auto r = env.OpenForReading(dir.Name("ten"));
  ASSERT_TRUE(r.ok());
  char buf[16] = {};
  EXPECT_EQ(r.value()->ReadAt(4, buf, sizeof buf).value(), 6u);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_EQ(r.value()->ReadAt(10, buf, sizeof buf).value(), 0u);
  auto mem = env.OpenForReading("/proc/self/mem");
  ASSERT_TRUE(mem.ok()) << mem.status().message();
  EXPECT_FALSE(mem.value()->ReadAt(0, buf, sizeof buf).ok());
  EXPECT_FALSE(env.ReadFile("/proc/self/mem").ok());
  // The end of a file is the end whatever an earlier call left in errno (a
  // call that succeeds leaves it as it was).
  errno = EAGAIN;
  EXPECT_EQ(env.ReadFile(dir.Name("ten")).value(), "0123456789");
  errno = EINTR;
  EXPECT_EQ(r.value()->ReadAt(8, buf, sizeof buf).value(), 2u);
  // Hidden files (a leading dot) never match a pattern.
  test::ScratchDir hidden;
  std::ofstream(hidden.path() / ".secret.kxd") << "x";
  EXPECT_FALSE(env.MatchesFile(hidden.Name("*.kxd")));
  std::ofstream(hidden.path() / "open.kxd") << "x";
  EXPECT_TRUE(env.MatchesFile(hidden.Name("*.kxd")));
  // A chain of 40 links (the system's own limit) leads to its file; one of
  // 41 is refused like a loop.
  for (int links : {40, 41}) {
    test::ScratchDir chain;
    std::ofstream(chain.path() / "end") << "old";
    std::string next = "end";
    for (int i = 0; i < links; ++i) {
      const std::string name = "l" + std::to_string(i);
      std::filesystem::create_symlink(next, chain.path() / name);
      next = name;
    }
    EXPECT_EQ(env.WriteFileAtomically(chain.Name(next), "new").ok(), links == 40) << links;
    std::ifstream in(chain.path() / "end");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, links == 40 ? "new" : "old") << links;
    EXPECT_TRUE(std::filesystem::is_symlink(chain.path() / next)) << links;
  }
}
// Writes that fail part way or are retried, and folders made for the
// settings file: a disk that fills during the write is an error that leaves
// the old file whole and no temporary behind; an errno left over from an
// earlier call changes nothing; folders are made with every missing parent,
// private to the user, and a name that cannot be a folder is an error; no
// call leaves a descriptor open.
TEST(PosixEnv, FullDisksFoldersAndDescriptors) {
  test::ScratchDir dir;
  Env& env = DefaultEnv();
  const size_t before = test::OpenDescriptors();
  const std::string path = dir.Write("settings.ini", "old");
  const std::string big(100000, 'v');
  const Status full = [&] {
    test::FileSizeLimit disk(30000);
    return env.WriteFileAtomically(path, big);
  }();
  EXPECT_EQ(full.code(), StatusCode::kIoError);
  EXPECT_NE(full.message().find(std::strerror(EFBIG)), std::string::npos) << full.message();
  EXPECT_EQ(env.ReadFile(path).value(), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  errno = EINTR;
  ASSERT_TRUE(env.WriteFileAtomically(path, big).ok());
  EXPECT_EQ(env.ReadFile(path).value(), big);

  const mode_t mask = ::umask(022);
  const std::string deep = dir.Name("a/b/c");
  const Status made = env.CreateFolder(deep);
  ::umask(mask);
  ASSERT_TRUE(made.ok()) << made.message();
  for (const char* folder : {"a", "a/b", "a/b/c"}) {
    struct stat st {};
    ASSERT_EQ(::stat(dir.Name(folder).c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
  EXPECT_TRUE(env.CreateFolder(deep).ok());
  EXPECT_TRUE(env.CreateFolder("").ok());
  EXPECT_TRUE(env.CreateFolder("/").ok());
  const Status onFile = env.CreateFolder(path);
  EXPECT_FALSE(onFile.ok());
  EXPECT_NE(onFile.message().find("is not a folder"), std::string::npos) << onFile.message();
  EXPECT_FALSE(env.CreateFolder(path + "/below").ok());
  EXPECT_FALSE(env.CreateFolder(dir.Name(std::string(300, 'n'))).ok());  // name too long

  // A file that is one hole to its end (where the file system keeps holes)
  // has no data to read after the start.
  {
    const std::string sparse = dir.Name("sparse.kxd");
    std::filesystem::resize_file(dir.Write("sparse.kxd", ""), 1 << 20);
    auto reader = env.OpenForReading(sparse);
    ASSERT_TRUE(reader.ok());
    const int fd = ::open(sparse.c_str(), O_RDONLY);
    const bool keepsHoles = ::lseek(fd, 0, SEEK_DATA) < 0 && errno == ENXIO;
    ::close(fd);
    EXPECT_EQ(reader.value()->NextData(0), keepsHoles ? 1u << 20 : 0u);
    EXPECT_EQ(reader.value()->NextData(1 << 20), 1u << 20);
  }
  ASSERT_TRUE(env.ReadFile(path).ok());
  ASSERT_TRUE(env.OpenForReading(path).ok());
  EXPECT_FALSE(env.ReadFile(dir.path().string()).ok());
  EXPECT_TRUE(env.MatchesFile(dir.Name("*.ini")));
  EXPECT_EQ(test::OpenDescriptors(), before);
}

// A program started with its standard input closed (as daemons and some
// session managers start them) gets descriptor 0 for the first file it
// opens: that file reads and writes like any other and is closed after.
TEST(PosixEnv, DescriptorZeroIsAFileLikeAnyOther) {
  test::ScratchDir dir;
  Env& env = DefaultEnv();
  const std::string path = dir.Write("settings.ini", "old");
  const int stdinCopy = ::dup(0);
  ASSERT_GE(stdinCopy, 0);
  ::close(0);
  const size_t before = test::OpenDescriptors();
  const Result<std::string> read = env.ReadFile(path);
  auto reader = env.OpenForReading(path);
  char buf[4] = {};
  const bool readAt = reader.ok() && reader.value()->ReadAt(0, buf, 3).value() == 3;
  reader = Status::Error("closed");
  const Status written = env.WriteFileAtomically(path, "new");
  const size_t after = test::OpenDescriptors();
  ::dup2(stdinCopy, 0);
  ::close(stdinCopy);
  ASSERT_TRUE(read.ok()) << read.status().message();
  EXPECT_EQ(read.value(), "old");
  EXPECT_TRUE(readAt);
  EXPECT_EQ(std::string(buf), "old");
  EXPECT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(env.ReadFile(path).value(), "new");
  EXPECT_EQ(after, before);
}

// The atomic writer replaces only a regular file or makes a new one: a pipe,
// a socket, a device or a folder under the name (or at the end of a link)
// is refused with the reason, and stays what it was. (Renaming over them
// would succeed and, as root, turn a device node such as /dev/null into a
// plain file.)
TEST(PosixEnv, WritesOnlyOverRegularFiles) {
  test::ScratchDir dir;
  Env& env = DefaultEnv();
  ASSERT_EQ(::mkfifo(dir.Name("fifo").c_str(), 0600), 0);
  posix::UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockName = dir.Name("sock");
  ASSERT_LT(sockName.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockName.c_str());
  ASSERT_EQ(::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::filesystem::create_directory(dir.path() / "folder");
  // A device node of its own (only root may make one): the null device's numbers.
  const bool device = ::mknod(dir.Name("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::filesystem::create_symlink("fifo", dir.path() / "to-fifo");
  std::filesystem::create_symlink("to-fifo", dir.path() / "to-to-fifo");
  std::filesystem::create_symlink("null", dir.path() / "to-null");
  struct Case {
    const char* name;
    const char* says;
    mode_t kind;
  };
  const Case cases[] = {
      {"fifo", "is a named pipe", S_IFIFO},       {"sock", "is a socket", S_IFSOCK},
      {"folder", "is a folder", S_IFDIR},         {"to-fifo", "(it leads to ", S_IFIFO},
      {"to-to-fifo", "is a named pipe", S_IFIFO}, {"null", "is a device", S_IFCHR},
      {"to-null", "is a device", S_IFCHR}};
  for (const Case& c : cases) {
    if (!device && std::string(c.name).find("null") != std::string::npos) continue;
    const Status st = env.WriteFileAtomically(dir.Name(c.name), "written");
    EXPECT_EQ(st.code(), StatusCode::kIoError) << c.name;
    EXPECT_NE(st.message().find(c.says), std::string::npos) << c.name << ": " << st.message();
    EXPECT_NE(st.message().find("nothing written"), std::string::npos) << st.message();
    struct stat after {};
    ASSERT_EQ(::stat(dir.Name(c.name).c_str(), &after), 0) << c.name;
    EXPECT_EQ(after.st_mode & S_IFMT, c.kind) << c.name;
  }
  // No temporary file is left behind; the settings store refuses too.
  const size_t entries = static_cast<size_t>(std::distance(
      std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()));
  EXPECT_EQ(entries, device ? 7u : 6u);
  KeyFileStore store(env, dir.Name("to-fifo"));
  EXPECT_FALSE(SaveSettings(store, Settings{}).ok());
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "fifo"));
  // A dangling link still makes the file it names; a regular file is replaced.
  std::filesystem::create_symlink("new", dir.path() / "to-new");
  EXPECT_TRUE(env.WriteFileAtomically(dir.Name("to-new"), "made").ok());
  EXPECT_EQ(env.ReadFile(dir.Name("new")).value(), "made");
  EXPECT_TRUE(env.WriteFileAtomically(dir.Name("new"), "again").ok());
  EXPECT_EQ(env.ReadFile(dir.Name("new")).value(), "again");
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
  s.questionFile = "C:\\クイズ\\q.kxd";
  s.answerColor = 2;
  ASSERT_TRUE(SaveSettings(store, s).ok());
  auto back = LoadSettings(store);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value().questionFile, "C:\\クイズ\\q.kxd");
  EXPECT_EQ(back.value().answerColor, 2);
  DWORD type = 0;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\DOVorez\\Option", L"Ans Color", RRF_RT_ANY,
                         &type, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\DOVorez");
}

// On Windows a device name anywhere (NUL, CON, COM1.kxd...), a path in the
// device namespace and a folder are refused: nothing is written or made.
TEST(Win32Env, WritesOnlyDiskFiles) {
  test::ScratchDir dir;
  Env& env = DefaultEnv();
  std::filesystem::create_directory(dir.path() / "folder");
  for (const std::string& name :
       {std::string("NUL"), std::string("nul.kxd"), dir.Name("CON"), dir.Name("aux.png"),
        dir.Name("COM1.kxd"), dir.Name("lpt2"), std::string("\\\\.\\NUL"),
        std::string("\\\\.\\pipe\\dovorez-test"), dir.Name("folder")}) {
    const Status st = env.WriteFileAtomically(name, "written");
    EXPECT_FALSE(st.ok()) << name;
    EXPECT_NE(st.message().find("not a regular file"), std::string::npos) << st.message();
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(env.WriteFileAtomically(dir.Name("quiz.kxd"), "made").ok());
  EXPECT_TRUE(env.WriteFileAtomically(dir.Name("quiz.kxd"), "again").ok());
  EXPECT_EQ(env.ReadFile(dir.Name("quiz.kxd")).value(), "again");
}
#endif

}  // namespace
}  // namespace dovorez
