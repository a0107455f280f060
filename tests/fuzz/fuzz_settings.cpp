// The settings reader on arbitrary key-file text, and values surviving a
// write and a re-read whatever they hold.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "startup/keyfile.h"
#include "startup/settings.h"

namespace {

class KeyFileBackedStore : public dovorez::SettingsStore {
 public:
  explicit KeyFileBackedStore(dovorez::KeyFile kf) : kf_(std::move(kf)) {}
  dovorez::Result<std::optional<std::string>> Read(std::string_view key) override {
    return kf_.Get("Option", key);
  }
  dovorez::Status Write(const dovorez::KeyValues& values) override {
    for (const auto& [k, v] : values) kf_.Set("Option", k, v);
    return dovorez::Status::Ok();
  }
  std::string Location() const override { return "fuzz"; }
  const dovorez::KeyFile& file() const { return kf_; }

 private:
  dovorez::KeyFile kf_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  KeyFileBackedStore store(dovorez::KeyFile::Parse(text));
  auto loaded = dovorez::LoadSettings(store);
  (void)dovorez::ConvertByte(text);
  // Whatever the file held, saving and reading again gives back the same values.
  dovorez::Settings s;
  s.questionFile = text;
  s.fontFace = text.substr(0, size / 2);
  if (!dovorez::SaveSettings(store, s).ok()) __builtin_trap();
  KeyFileBackedStore again(dovorez::KeyFile::Parse(store.file().Serialize()));
  auto back = dovorez::LoadSettings(again);
  if (!back.ok()) __builtin_trap();
  if (back.value().questionFile != s.questionFile || back.value().fontFace != s.fontFace)
    __builtin_trap();
  (void)loaded;
  return 0;
}
