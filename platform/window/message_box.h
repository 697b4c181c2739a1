// A message box of its own for a program without dialogs of its own (the uninstaller): text,
// title, an icon and either OK or Yes and No.
#pragma once

#include <string>

namespace vivix {

enum class MessageBoxIcon { information, question, warning, stop };

// Shows the box and waits. With yesNo, true on Yes; otherwise true once OK is pressed. Without
// a display the text goes to stderr and the answer is No. Main thread.
bool showMessageBox(const std::string& text, const std::string& title, MessageBoxIcon icon,
                    bool yesNo);

}  // namespace vivix
