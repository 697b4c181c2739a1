#include "runtime/command_line_test.h"

#include "runtime/saver_runtime.h"

namespace vivix {

// Test runs come with the display files: until then a named file is ignored and the saver runs
// its active display.
bool beginCommandLineTest(SaverRuntime&, const std::string&, const std::string&) {
    return false;
}

void endCommandLineTest(SaverRuntime& rt) {
    rt.testRun = false;
}

bool passwordCheck(SaverRuntime&) {
    return true;
}

}  // namespace vivix
