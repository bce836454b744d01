/*
 * Keeps settings in a vector in the order added, and a map from name to vector index. The lookups
 * by name all go through getSetting, so its check for unknown names covers them;
 * getSettingsInSection scans the vector instead and also finds settings whose name was taken over
 * by a later one.
 */
#include "config/SettingRegistry.h"

namespace Vyn
{

SettingRegistry::~SettingRegistry()
{
    // Settings first, then the map.
    mSettings.clear();
    mNameMap.clear();
}

void SettingRegistry::add(std::unique_ptr<AbstractSetting> setting)
{
    TNLAssert(setting != nullptr, "Null setting registered");
    // The size before push_back is the index the new setting will get: 0 for the first. The name
    // has to be read before the move, which leaves the pointer null.
    mNameMap[setting->getName()] = TNL::S32(mSettings.size());
    mSettings.push_back(std::move(setting));
}

AbstractSetting *SettingRegistry::getSetting(const std::string &name) const
{
    auto found = mNameMap.find(name);
    TNLAssert(found != mNameMap.end(), "Unknown setting name");
    return mSettings[found->second].get();
}

std::string SettingRegistry::getValueString(const std::string &name) const
{
    return getSetting(name)->getValueString();
}

std::string SettingRegistry::getDefaultValueString(const std::string &name) const
{
    return getSetting(name)->getDefaultValueString();
}

std::string SettingRegistry::getIniKey(const std::string &name) const
{
    return getSetting(name)->getIniKey();
}

std::string SettingRegistry::getIniSection(const std::string &name) const
{
    return getSetting(name)->getIniSection();
}

std::vector<AbstractSetting *> SettingRegistry::getSettingsInSection(const std::string &section) const
{
    std::vector<AbstractSetting *> found;
    for (const auto &setting : mSettings)
        if (setting->getIniSection() == section) found.push_back(setting.get());
    return found;
}

} // namespace Vyn
