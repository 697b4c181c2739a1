// The Debian package: built by CPack from the install tree, its control file and file list,
// and the program run from a temporary root it was unpacked into.
#include <filesystem>

#include "install_fixture.h"

namespace vivix::test {
namespace {

// Packs the build folder with CPack, asks dpkg-deb for the control fields and file list of the
// resulting .deb, then unpacks it and renders frames with the program inside. Later steps all need
// the archive found by the first, so the ASSERTs stop the test where nothing would be left to
// examine. Without cpack or dpkg-deb it is skipped.
TEST(DebianPackage, HoldsTheInstalledProgramAndRunsFromAnUnpackedRoot) {
    if (!haveCommand("cpack") || !haveCommand("dpkg-deb"))
        GTEST_SKIP() << "needs cpack and dpkg-deb";
    TempFolder temp;
    // With -B the package lands in the temporary folder, so the scan below cannot pick up one left
    // in the build folder by an earlier run.
    const CommandResult built = runCommand("cd " + shellQuote(VIVIX_BINARY_DIR) +
                                           " && cpack -G DEB -B " + shellQuote(temp.path));
    ASSERT_EQ(built.status, 0) << built.output;
    std::string deb;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path))
        if (entry.path().extension() == ".deb")
            deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << built.output;
    EXPECT_EQ(std::filesystem::path(deb).filename().string().rfind("vivix_", 0), 0u);

    const CommandResult control = runCommand("dpkg-deb -f " + shellQuote(deb));
    ASSERT_EQ(control.status, 0) << control.output;
    // The newline closes the name: "Package: vivix-data" would not match.
    EXPECT_NE(control.output.find("Package: vivix\n"), std::string::npos) << control.output;
    for (const char* dependency : {"libsdl2-2.0-0", "libqt6widgets6", "libsqlite3-0", "libpulse0",
                                   "qt6-qpa-plugins", "fonts-dejavu-core"})
        EXPECT_NE(control.output.find(dependency), std::string::npos) << dependency;

    const CommandResult files = runCommand("dpkg-deb -c " + shellQuote(deb));
    ASSERT_EQ(files.status, 0) << files.output;
    // The listing shows a symbolic link as "path -> target", so the last entry also checks the
    // relative target: from usr/libexec/xscreensaver, ../../bin/vivix leads to usr/bin/vivix.
    for (const char* path :
         {"./usr/bin/vivix", "./usr/bin/sonodeck", "./usr/bin/vivix-uninstall",
          "./usr/share/applications/vivix.desktop", "./usr/share/mime/packages/vivix.xml",
          "./usr/share/man/man6/vivix.6", "./usr/lib/vivix/libvivix-settings.so",
          "./usr/share/xscreensaver/config/vivix.xml",
          "./usr/libexec/xscreensaver/vivix -> ../../bin/vivix"})
        EXPECT_NE(files.output.find(path), std::string::npos) << path;

    const std::string root = temp.path + "/root";
    // Extraction alone runs no maintainer scripts and registers nothing with the system's package
    // database.
    ASSERT_EQ(runCommand("dpkg -x " + shellQuote(deb) + " " + shellQuote(root)).status, 0);
    const std::string png = temp.path + "/frame.png";
    const CommandResult render =
        runCommand(shellQuote(root + "/usr/bin/vivix") +
                   " --render --kind Star --size 80x60 --frames 8 --out " + shellQuote(png));
    EXPECT_EQ(render.status, 0) << render.output;
    EXPECT_TRUE(fileExists(png));
}

}  // namespace
}  // namespace vivix::test
