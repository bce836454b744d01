// The level editor's own menu, opened with Esc in the editor: back to the
// editor, the display mode, testing (after the level checks), saving,
// uploading to the level database, the help pages, the level parameters,
// the teams, and quitting (asking to save a changed level). Its items are
// rebuilt at each activation, so the login, the level's database id and the
// quit lock of a running upload are read afresh. Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"

#include <memory>

namespace Vyn
{

class EditorUserInterface;
class LevelUploadEditor;

inline constexpr const char *EditorMenuTitle = "EDITOR MENU";
inline constexpr const char *NotLoggedInUploadText = "MUST BE LOGGED IN TO UPLOAD LEVELS TO DB";
inline constexpr const char *UnnamedUploadText = "You must give your map a name before uploading it";

class EditorMenuUserInterface : public MenuUserInterface
{
  public:
    explicit EditorMenuUserInterface(UIClientGame *game);
    ~EditorMenuUserInterface() override;

    void onActivate() override;
    void onEscape() override;

    void setupMenus();
    // The last item, the quit lock's text, becomes QUIT again.
    void unlockQuit();

    // The upload item: back to the editor, the screenshot, then the upload
    // of a named level.
    void startUpload();

  private:
    EditorUserInterface *editor() const;
    void addQuitItem();

    // What the upload job calls back on the editor; lives as long as this menu.
    std::unique_ptr<LevelUploadEditor> mUploadTarget;
};

} // namespace Vyn
