// The typed settings by name, in registration order. The registry owns its
// settings. Looking up a name that was never added, or reading a setting as a
// type it was not registered with, is a programming error and ends the process.
#pragma once

#include "config/Setting.h"
#include "tnl/tnlAssert.h"
#include "tnl/tnlTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class SettingRegistry
{
  public:
    SettingRegistry() = default;
    ~SettingRegistry();
    SettingRegistry(const SettingRegistry &) = delete;
    SettingRegistry &operator=(const SettingRegistry &) = delete;

    // Appends the setting; its name now maps to it (a second setting under the
    // same name stays in the list but takes over the name).
    void add(std::unique_ptr<AbstractSetting> setting);

    AbstractSetting *getSetting(const std::string &name) const;

    template <class T> T getVal(const std::string &name) const { return typedSetting<T>(name)->getValue(); }
    template <class T> void setVal(const std::string &name, const T &value)
    {
        typedSetting<T>(name)->setValue(value);
    }
    std::string getStrVal(const std::string &name) const { return getVal<std::string>(name); }
    void setVal(const std::string &name, const char *value) { setVal<std::string>(name, value); }

    std::string getValueString(const std::string &name) const;
    std::string getDefaultValueString(const std::string &name) const;
    std::string getIniKey(const std::string &name) const;
    std::string getIniSection(const std::string &name) const;

    // The settings whose INI section is exactly section (case-sensitive), in
    // registration order. The registry keeps owning them.
    std::vector<AbstractSetting *> getSettingsInSection(const std::string &section) const;

  private:
    template <class T> Setting<T> *typedSetting(const std::string &name) const
    {
        auto *setting = dynamic_cast<Setting<T> *>(getSetting(name));
        TNLAssert(setting != nullptr, "Setting read as a type it was not registered with");
        return setting;
    }

    std::map<std::string, TNL::S32> mNameMap;
    std::vector<std::unique_ptr<AbstractSetting>> mSettings;
};

} // namespace Vyn
