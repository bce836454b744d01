// Three pages for troubleshooting, opened from any screen with the
// Diagnostics key: what this build is and who the player is, the input and
// joystick state and the keys held (PLAYING); the data folders (FOLDERS);
// what a hosted game would use (HOSTING). Each press of the key turns the
// page; past the last, or on Esc, the screen returns. Main thread only.
#pragma once

#include "client/ui/UserInterface.h"

#include <string>
#include <vector>

namespace Vyn
{

constexpr S32 DiagnosticPageCount = 3;
constexpr size_t DiagnosticLevelLineLimit = 4;

// A set password as one asterisk a character, else the text for none.
std::string maskedPassword(const std::string &password, const char *noneText);
// The text cut into lines of as many characters as fit in maxWidth at the
// size (measured by width), at most DiagnosticLevelLineLimit of them.
std::vector<std::string> cutIntoLines(const std::string &text, S32 maxWidth,
                                      S32 (*width)(S32 size, const char *text), S32 size);
// "CPU", "OS", "Cmplr" and the build date of the running build.
struct BuildDescription
{
    std::string cpu, os, compiler, date;
};
BuildDescription describeBuild();

class DiagnosticUserInterface : public UserInterface
{
  public:
    explicit DiagnosticUserInterface(UIClientGame *game);
    ~DiagnosticUserInterface() override;

    void render() override;
    void onActivate() override;
    bool onKeyDown(InputCode code) override;

    void quit();
    bool isActive() const { return mActive; }
    S32 getCurrentPage() const { return mCurrentPage; }

  private:
    void renderPlayingPage() const;
    void renderJoystickDetails(S32 y) const;
    void renderFoldersPage() const;
    void renderHostingPage() const;

    bool mActive = false;
    S32 mCurrentPage = 0;
};

} // namespace Vyn
