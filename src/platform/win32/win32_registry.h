// Settings store for Windows: HKEY_CURRENT_USER\Software\DOVorez\Option, six
// REG_SZ values. Reading opens the key read-only and never creates it.
#pragma once

#include "startup/settings.h"

namespace dovorez {

class RegistryStore : public SettingsStore {
 public:
  Result<std::optional<std::string>> Read(std::string_view key) override;
  Status Write(const KeyValues& values) override;
  std::string Location() const override { return "HKEY_CURRENT_USER\\Software\\DOVorez\\Option"; }
};

}  // namespace dovorez
