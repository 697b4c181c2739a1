// The platform's special folders mapped into the user's XDG folders, and shell shortcuts as
// desktop entries. Every path is read from the environment at call time.
#pragma once

#include <string>
#include <string_view>

namespace vivix {

enum class SpecialFolder {
    windows,       // $XDG_DATA_HOME/vivix/windows
    system,        // $XDG_DATA_HOME/vivix/system
    programFiles,  // ~/.local/opt
    programsMenu,  // $XDG_DATA_HOME/applications
    startup,       // $XDG_CONFIG_HOME/autostart
    desktop,       // the XDG desktop folder, else ~/Desktop
};

// $HOME (the password database's entry when unset).
std::string homeFolder();
// $XDG_CONFIG_HOME, else ~/.config; $XDG_DATA_HOME, else ~/.local/share.
std::string configHome();
std::string dataHome();
// The folder's path (not created).
std::string specialFolderPath(SpecialFolder folder);
// The user's pictures folder as `xdg-user-dir PICTURES` names it: the entry of user-dirs.dirs,
// else $XDG_PICTURES_DIR, else the home folder.
std::string userPicturesFolder();

// The file name a shortcut name stands for: "X.LNK" (any case) or "X" becomes "X.desktop".
std::string shortcutFileName(std::string_view linkName);
// One argument quoted for a desktop entry's Exec line (before the value's own escaping).
std::string quoteExecArgument(std::string_view arg);
// Writes the desktop entry for the shortcut linkName in folder (made when missing): Type
// Application, Exec of target and args (one string, split as the shell would without
// expansions), Path workdir, Comment description, Icon icon. Empty parts are left out.
bool writeShortcut(const std::string& folder, std::string_view linkName, const std::string& target,
                   const std::string& args, const std::string& workdir,
                   const std::string& description, const std::string& icon);
// Removes the shortcut's desktop entry. True when it is gone afterwards.
bool removeShortcut(const std::string& folder, std::string_view linkName);

}  // namespace vivix
