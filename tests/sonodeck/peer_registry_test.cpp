/*
 * Registers the peer program in a registry database inside a temporary folder, then reads the
 * values back through separate keys. The steps build on each other: a plain registration comes
 * first, an install then replaces its path, and a failed install must leave that second path in
 * place.
 */
#include "sonodeck/peer_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/platform/temp_folder.h"

namespace vivix {
namespace {

TEST(SonoDeckRegistry, RegisterAndInstallWriteWhatTheSaverReads) {
    test::TempFolder dir;
    Registry reg;
    ASSERT_TRUE(openRegistry(reg, dir.path + "/registry.sqlite"));

    ASSERT_EQ(registerSoundPeer(reg, "/somewhere/sonodeck"), kRegOk);
    RegKey user = regSubKey(RegRoot::CurrentUser, "Software\\SonoDeck");
    RegKey machine = regSubKey(RegRoot::LocalMachine, "SOFTWARE\\SONODECK");
    uint32_t structVer = 0;
    ASSERT_EQ(regGetDword(reg, user, "StructVer", structVer), kRegOk);
    EXPECT_EQ(structVer, 13u);
    std::string path;
    ASSERT_EQ(regGetString(reg, machine, "", path), kRegOk);
    EXPECT_EQ(path, "/somewhere/sonodeck");

    // /install copies the running program (here the test binary) and registers the copy.
    const std::string target = dir.path + "/Program Files/SonoDeck";
    std::string error;
    // Neither folder of the target exists yet, so the install has to create both.
    ASSERT_TRUE(installSoundPeer(reg, target, error)) << error;
    const std::string copy = target + "/sonodeck";
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(selfExecutablePath()));
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    // The copy must keep the owner's execute permission, or the registered path could not be
    // started.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    ASSERT_EQ(regGetString(reg, machine, "", path), kRegOk);
    EXPECT_EQ(path, copy);

    // A target that cannot be a folder fails with a message and leaves the registration alone.
    ASSERT_TRUE(writeFileAtomic(dir.path + "/plainfile", std::string("x")));
    EXPECT_FALSE(installSoundPeer(reg, dir.path + "/plainfile/sub", error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(regGetString(reg, machine, "", path), kRegOk);
    EXPECT_EQ(path, copy);
    closeRegistry(reg);
}

}  // namespace
}  // namespace vivix
