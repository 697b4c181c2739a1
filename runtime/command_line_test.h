// Test runs of a display file named on the command line, and the password check on closing.
#pragma once

#include <string>

namespace vivix {

struct SaverRuntime;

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
