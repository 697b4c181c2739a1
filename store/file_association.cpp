/*
 * Registers the display file type in the registry, one writeKeyString call per value.
 */
#include "store/file_association.h"

#include "platform/process.h"
#include "store/settings_key.h"

namespace vivix {

bool writeFileAssociation(Registry& reg, const std::string& programPath) {
    const std::string program = programPath.empty() ? selfExecutablePath() : programPath;
    bool ok =
        writeKeyString(reg, RegRoot::ClassesRoot, kDisplayFileExtensionKey, "", kDisplayFileType);
    // The call stands to the left of "&& ok", so a failed earlier write does not stop the later
    // ones, yet the result stays false.
    ok = writeKeyString(reg, RegRoot::ClassesRoot, kDisplayFileExtensionKey, "Content Type",
                        kDisplayFileContentType) &&
         ok;
    ok = writeKeyString(reg, RegRoot::ClassesRoot, "Vivix\\shell\\open\\command", "",
                        kDisplayFileOpenCommand) &&
         ok;
    ok = writeKeyString(reg, RegRoot::ClassesRoot, "Vivix\\DefaultIcon", "", program + ",1") && ok;
    return ok;
}

}  // namespace vivix
