// Typed named settings: a value with its default, the INI section and key it
// is stored under and a one-line description that the INI writer turns into
// a help comment.
#pragma once

#include "core/DisplayMode.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

enum class YesNo : TNL::U32
{
    No = 0,
    Yes = 1,
};

// Ship control mode.
enum class RelAbs : TNL::U32
{
    Relative = 0,
    Absolute = 1,
};

// The INI text of a value, and the value of a text. Parsing never fails:
// a text that is not recognised gives the type's fallback value.
//   string: itself.  S32, U32: decimal (U32 parsing limits to 0..2^32-1).
//   DisplayMode: "Fullscreen-Stretch" 1, "Fullscreen" 2, "Window" otherwise.
//   YesNo: "Yes" only for 1; parses true only for "yes".
//   RelAbs: "Absolute" for non-zero; parses relative only for "relative".
// Words compare after ASCII lower-casing, whole text, no trimming.
std::string settingToString(const std::string &value);
std::string settingToString(TNL::S32 value);
std::string settingToString(TNL::U32 value);
std::string settingToString(DisplayMode value);
std::string settingToString(YesNo value);
std::string settingToString(RelAbs value);

void settingFromString(const std::string &text, std::string &value);
void settingFromString(const std::string &text, TNL::S32 &value);
void settingFromString(const std::string &text, TNL::U32 &value);
void settingFromString(const std::string &text, DisplayMode &value);
void settingFromString(const std::string &text, YesNo &value);
void settingFromString(const std::string &text, RelAbs &value);

class AbstractSetting
{
  public:
    AbstractSetting(const std::string &name, const std::string &iniKey, const std::string &iniSection,
                    const std::string &description);
    virtual ~AbstractSetting();

    virtual void setValFromString(const std::string &text) = 0;
    virtual std::string getValueString() const = 0;
    virtual std::string getDefaultValueString() const = 0;
    virtual std::string getDescription() const;

    const std::string &getName() const { return mName; }
    const std::string &getIniKey() const { return mIniKey; }
    const std::string &getIniSection() const { return mIniSection; }

  private:
    std::string mName;
    std::string mIniKey;
    std::string mIniSection;
    std::string mDescription;
};

// T is one of std::string, S32, U32, DisplayMode, YesNo, RelAbs.
template <class T> class Setting : public AbstractSetting
{
  public:
    Setting(const std::string &name, const T &defaultValue, const std::string &iniKey,
            const std::string &iniSection, const std::string &description)
        : AbstractSetting(name, iniKey, iniSection, description), mDefaultValue(defaultValue),
          mValue(defaultValue)
    {
    }

    const T &getValue() const { return mValue; }
    void setValue(const T &value) { mValue = value; }
    const T &getDefaultValue() const { return mDefaultValue; }

    void setValFromString(const std::string &text) override { settingFromString(text, mValue); }
    std::string getValueString() const override { return settingToString(mValue); }
    std::string getDefaultValueString() const override { return settingToString(mDefaultValue); }

  private:
    T mDefaultValue;
    T mValue;
};

} // namespace Vyn
