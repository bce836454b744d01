// Full-screen prompts for one line of text: the abstract base, the masked
// password prompts (drawn over the dimmed game while connected), the server
// access password that joins a server, the level-change or admin password
// sent to the connected server, and the name of a level to open in the
// editor with the existing levels around it. Typed text is shown as plain
// text. Main thread only; drawing needs the video context and the fonts.
#pragma once

#include "client/ui/LineEditor.h"
#include "client/ui/UserInterface.h"
#include "tnl/tnlAddress.h"

#include <string>
#include <vector>

namespace Vyn
{

constexpr S32 TextEntryMaxLength = 32;
constexpr S32 LevelNameMaxLength = 128;
constexpr S32 TextEntryTitleY = 280;
constexpr S32 TextEntryLineY = 325;
constexpr S32 TextEntryLabelSize = 20;
constexpr S32 TextEntryTextSize = 30;
constexpr S32 TextEntryMaxWidth = 750;
constexpr S32 LevelNameRowStep = 40;
constexpr S32 LevelNamesAbove = 6;
constexpr S32 LevelNamesBelow = 3;

class TextEntryUserInterface : public UserInterface
{
  public:
    explicit TextEntryUserInterface(UIClientGame *game);

    void render() override;
    void onActivate() override;
    bool onKeyDown(InputCode code) override;
    void onTextInput(char ch) override;

    virtual void onAccept(const std::string &text) = 0;
    virtual void onEscape() = 0;

    void setString(const std::string &text) { mLineEditor.setString(text); }
    std::string getText() const { return mLineEditor.getString(); }
    // What the entry shows: the text, or stars for a secret.
    std::string getDisplayText() const { return mLineEditor.getDisplayString(); }
    const std::string &getTitle() const { return mTitle; }
    // The entry's size: 30, smaller for a line over 750 pixels wide.
    static F32 getEntrySize(const std::string &displayString);

  protected:
    std::string mTitle = "ENTER TEXT:";
    std::string mInstructions1;
    std::string mInstructions2 = "Enter some text above";
    bool mResetOnActivate = true;
    LineEditor mLineEditor;
};

class PasswordEntryUserInterface : public TextEntryUserInterface
{
  public:
    explicit PasswordEntryUserInterface(UIClientGame *game);
    // Over the dimmed game while a server connection exists.
    void render() override;
};

class ServerAccessPasswordEntryUserInterface : public PasswordEntryUserInterface
{
  public:
    explicit ServerAccessPasswordEntryUserInterface(UIClientGame *game);
    void setAddressToConnectTo(const TNL::Address &address) { mConnectAddress = address; }
    const TNL::Address &getAddressToConnectTo() const { return mConnectAddress; }
    // Joins the server with the typed password.
    void onAccept(const std::string &text) override;
    // The main menu, remembering this screen.
    void onEscape() override;

  private:
    TNL::Address mConnectAddress;
};

class ServerPasswordEntryUserInterface : public ServerAccessPasswordEntryUserInterface
{
  public:
    explicit ServerPasswordEntryUserInterface(UIClientGame *game);
};

inline constexpr const char *CheckingPasswordText = "** checking password **";

class LevelChangeOrAdminPasswordEntryUserInterface : public PasswordEntryUserInterface
{
  public:
    explicit LevelChangeOrAdminPasswordEntryUserInterface(UIClientGame *game);
    void onAccept(const std::string &text) override;
    void onEscape() override;
};

// The editor's screen, a layer above, takes the name typed here.
class EditorLevelNameTarget
{
  public:
    virtual ~EditorLevelNameTarget() = default;
    virtual void setLevelFileName(const std::string &name) = 0;
};

class LevelNameEntryUserInterface : public TextEntryUserInterface
{
  public:
    explicit LevelNameEntryUserInterface(UIClientGame *game);

    // The settings' levels without extensions; the selection follows the text.
    void onActivate() override;
    bool onKeyDown(InputCode code) override;
    void render() override;
    // Opens the editor on the level (once the editor is there) and keeps
    // the name as LastEditorName.
    void onAccept(const std::string &text) override;
    void onEscape() override;

    // For a list given directly (tests, start-up in editor mode).
    void setLevelNames(const std::vector<std::string> &names) { mLevelNames = names; }
    const std::vector<std::string> &getLevelNames() const { return mLevelNames; }
    S32 getSelectedIndex() const { return mSelectedIndex; }
    // An exact match selects it (true); else the first name that sorts
    // after the text, or 0 (false).
    bool findMatch();

  private:
    void completePartial();
    bool stepSelection(bool up);

    bool mFoundExactMatch = false;
    S32 mSelectedIndex = 0;
    std::vector<std::string> mLevelNames;
};

} // namespace Vyn
