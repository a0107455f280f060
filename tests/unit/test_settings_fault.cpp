// The Linux settings file under fault: a writer killed with SIGKILL at random
// moments leaves the old or the new file, never a mix and never nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "startup/keyfile.h"
#include "startup/keyfile_store.h"
#include "support/test_support.h"

namespace dovorez {
namespace {

// Save number k stores a long path naming k, so a write takes a while.
Settings SaveNumber(int k) {
  Settings s;
  s.questionFile = "/quiz/" + std::to_string(k) + "/" + std::string(60000, 'p') + ".kxd";
  s.questionColor = static_cast<uint8_t>(k % 4);
  return s;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(KeyFileStore, AWriterKilledAtRandomMomentsLeavesOldOrNewNeverAMix) {
  test::ScratchDir dir;
  const std::string path = dir.Name("settings.ini");
  const std::string userLines = "# kept\n[Other]\nx=1\n";
  {
    std::ofstream(path) << userLines;
    KeyFileStore store(DefaultEnv(), path);
    ASSERT_TRUE(SaveSettings(store, SaveNumber(0)).ok());
  }
  // What the file holds after save k: the user's lines and the six values.
  auto expected = [&](int k) {
    KeyFile kf = KeyFile::Parse(userLines);
    Settings s = SaveNumber(k);
    for (auto [key, value] : KeyValues{{"File Path", s.questionFile},
                                       {"Font Type", s.fontFace},
                                       {"Que Color", std::to_string(s.questionColor)},
                                       {"Ans Color", "1"},
                                       {"Font Size", "1"},
                                       {"ScrollSpd", "1"}})
      kf.Set("Option", key, value);
    return kf.Serialize();
  };
  // Kill within about three saves' time, whatever this build's speed.
  auto t0 = std::chrono::steady_clock::now();
  {
    KeyFileStore store(DefaultEnv(), path);
    ASSERT_TRUE(SaveSettings(store, SaveNumber(0)).ok());
  }
  const auto saveTime =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  const unsigned window = static_cast<unsigned>(3 * saveTime.count() + 1000);
  std::mt19937 rng(20261212);
  int next = 1, sawNew = 0;
  for (int round = 0; round < 200; ++round) {
    const int first = next;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KeyFileStore store(DefaultEnv(), path);
      for (int k = first;; ++k) SaveSettings(store, SaveNumber(k));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % window));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string text = ReadAll(path);
    KeyFileStore reader(DefaultEnv(), path);
    auto s = LoadSettings(reader);
    ASSERT_TRUE(s.ok()) << "round " << round;
    const std::string& p = s.value().questionFile;
    ASSERT_EQ(p.rfind("/quiz/", 0), 0u) << "round " << round;
    const int k = std::stoi(p.substr(6));
    ASSERT_EQ(text, expected(k)) << "round " << round << ": not the whole file of save " << k;
    sawNew += k >= first;
    next = std::max(next, k + 1) + 100000;  // the next writer's saves are all new
  }
  EXPECT_GT(sawNew, 0);  // the writer was not always killed before its first rename
}

}  // namespace
}  // namespace dovorez
