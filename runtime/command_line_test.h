// Test runs of a display file named on the command line, and the password check on closing.
#pragma once

#include <string>
#include <vector>

namespace vivix {

struct SaverRuntime;

// Whether the command line (the arguments after the program name) asks for the preview inside a
// parent window: its switch is "/P" or "/L" (any case, the window id apart or glued on). Only the
// switch counts, never a word after it (see docs/DEVIATIONS.md, "Preview mode"). Any thread.
bool isPreviewMode(const std::vector<std::string>& args);

// Window creation: when the command line names a display file, plays it as a test run and
// returns true (testRun). Window thread.
bool beginCommandLineTest(SaverRuntime& rt, const std::string& displayFile,
                          const std::string& extraWord);

// Window destruction of a test run: removes the test display and restores "Active". Window
// thread.
void endCommandLineTest(SaverRuntime& rt);

// Whether the saver may close. The platform is of the NT family, where closing is always
// allowed (locking stays with the desktop's locker). Window thread.
bool passwordCheck(SaverRuntime& rt);

}  // namespace vivix
