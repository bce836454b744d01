// A screen that writes what happens to it into a shared log, one line a
// call ("A.activate", "B.idle 10"), for the screen manager's tests; tests
// make them through the manager's factories under any screen class's key.
#pragma once

#include "client/ui/UIManager.h"
#include "client/ui/UserInterface.h"

#include <string>
#include <vector>

namespace Vyn::TestSupport
{

using CallLog = std::vector<std::string>;

class RecordingScreen : public UserInterface
{
  public:
    RecordingScreen(UIClientGame *game, std::string name, CallLog &log, bool editorMode = false)
        : UserInterface(game), mName(std::move(name)), mLog(log), mEditorMode(editorMode)
    {
    }

    void render() override { note("render"); }
    void idle(U32 timeDelta) override
    {
        UserInterface::idle(timeDelta);
        note("idle " + std::to_string(timeDelta));
    }
    void onActivate() override { note("activate"); }
    void onDeactivate(bool nextUsesEditorScreenMode) override
    {
        note(std::string("deactivate") + (nextUsesEditorScreenMode ? " editor" : ""));
    }
    void onReactivate() override { note("reactivate"); }
    bool usesEditorScreenMode() const override { return mEditorMode; }

    const std::string &getName() const { return mName; }

  private:
    void note(const std::string &what) { mLog.push_back(mName + "." + what); }

    std::string mName;
    CallLog &mLog;
    bool mEditorMode;
};

// A factory of recording screens for the manager.
inline ScreenFactory recordingScreens(const std::string &name, CallLog &log, bool editorMode = false)
{
    return [name, &log, editorMode](UIClientGame *game) -> UserInterface * {
        return new RecordingScreen(game, name, log, editorMode);
    };
}

} // namespace Vyn::TestSupport
