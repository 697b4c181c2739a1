// Telling the desktop that the user's menu entries and file types changed.
#pragma once

namespace vivix {

// Runs update-desktop-database on $XDG_DATA_HOME/applications and update-mime-database on
// $XDG_DATA_HOME/mime where they are installed, waiting up to 10 s for each. Any thread.
void refreshDesktopDatabases();

}  // namespace vivix
