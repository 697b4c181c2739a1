/*
 * Runs the command-line parser on argument lists and checks the options it fills in, first for
 * accepted lines and then for refused ones. The lists hold no program name. The first test passes
 * one options object to call after call, so once the defaults are checked, it looks just at fields
 * that the current arguments set.
 */
#include "sonodeck/peer_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vivix {
namespace {

TEST(SonoDeckOptions, SwitchesAndValues) {
    PeerOptions o;
    std::string error;
    ASSERT_TRUE(parsePeerOptions({}, o, error));
    EXPECT_EQ(o.command, PeerCommand::run);
    EXPECT_FALSE(o.playNow);
    EXPECT_EQ(o.source, "");
    EXPECT_EQ(o.mappingName, kSoundSyncMappingName);
    EXPECT_EQ(o.eventName, kSoundSyncEventName);

    ASSERT_TRUE(parsePeerOptions({"/pplay", "--source", "vivix_null.monitor"}, o, error));
    EXPECT_TRUE(o.playNow);
    EXPECT_EQ(o.source, "vivix_null.monitor");

    ASSERT_TRUE(
        parsePeerOptions({"--source=a b", "--block-name", "B", "--event-name=E"}, o, error));
    EXPECT_EQ(o.source, "a b");
    EXPECT_EQ(o.mappingName, "B");
    EXPECT_EQ(o.eventName, "E");

    // What setup runs.
    ASSERT_TRUE(
        parsePeerOptions({"/INSTALL", "/nodefmed", "/NoDefCD", "/target", "/opt/x y"}, o, error));
    // Switches match in any letter case, and a folder with a space stays one argument.
    EXPECT_EQ(o.command, PeerCommand::install);
    EXPECT_TRUE(o.noDefaultMedia);
    EXPECT_TRUE(o.noDefaultCd);
    EXPECT_EQ(o.targetFolder, "/opt/x y");

    ASSERT_TRUE(parsePeerOptions({"--list-sources"}, o, error));
    EXPECT_EQ(o.command, PeerCommand::listSources);
    ASSERT_TRUE(parsePeerOptions({"/PPLAY", "--help"}, o, error));
    // Help becomes the command even when a play switch comes before it.
    EXPECT_EQ(o.command, PeerCommand::help);
    ASSERT_TRUE(parsePeerOptions({"--VERSION"}, o, error));
    EXPECT_EQ(o.command, PeerCommand::version);
}

TEST(SonoDeckOptions, BadCommandLinesAreRefused) {
    // These lack a value, give /install or /target without the other, use an unknown switch, drop
    // the prefix or pass an empty name.
    const std::vector<std::vector<std::string>> bad = {
        {"--source"},     {"/install"}, {"/install", "/target"}, {"/target", "/tmp/x"},
        {"--frobnicate"}, {"PPLAY"},    {"--block-name", ""},
    };
    for (const auto& args : bad) {
        PeerOptions o;
        std::string error;
        EXPECT_FALSE(parsePeerOptions(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace vivix
