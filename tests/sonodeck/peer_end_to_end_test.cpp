// The sonodeck executable against a real PulseAudio server: a tone played into the null sink
// "vivix_null" shows in the block a second process (this test) reads; the failures end the peer
// with a message and the block left with soundRunning 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/sound_sync.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shm.h"
#include "tests/platform/temp_folder.h"
#include "tests/sonodeck/tone_player.h"
#include "tests/sonodeck/wait_until.h"

namespace vivix {
namespace {

using sonotest::TonePlayer;
using test::ScopedEnv;
using test::TempFolder;
using test::waitUntil;

// The environment variable, when set, takes precedence over the directory compiled into the test.
std::string peerPath() {
    const char* dir = std::getenv("VIVIX_BINARY_DIR");
    return std::string(dir != nullptr ? dir : VIVIX_BINARY_DIR) + "/sonodeck";
}

// Block and event names of this process's own, so parallel tests and a real saver stay apart.
std::string uniqueName(const char* what) {
    // The pid separates test processes and the serial separates calls within one: the first call
    // with "block" in process 4711 gives "VivixSonoTest-block-4711-1".
    static int serial = 0;
    return "VivixSonoTest-" + std::string(what) + "-" + std::to_string(getpid()) + "-" +
           std::to_string(++serial);
}

// A file that cannot be opened reads as an empty string, so a check on it fails with empty text
// instead of stopping the test.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of sonodeck, its stderr into "stderr.txt" in the test's home; ends a peer that a
// failed check left running.
struct PeerRun {
    std::string errFile;
    ProcessHandle process;

    explicit PeerRun(const TempFolder& home) : errFile(home.path + "/stderr.txt") {}
    ~PeerRun() {
        // Skips a peer that never started or has already been waited for, since its pid may by
        // then belong to another process.
        if (process.pid > 0 && !process.exited) {
            terminateProcess(process, 1000);
        }
    }
    // A copy would hold the same process, and both destructors would try to end it.
    PeerRun(const PeerRun&) = delete;
    PeerRun& operator=(const PeerRun&) = delete;

    // Runs sonodeck with args.
    bool start(const std::vector<std::string>& args) {
        // The first argument after the script becomes $0, here the error file, and the rest become
        // "$@", here the peer's path and its options. Passing them this way spares any quoting of
        // paths with spaces.
        std::vector<std::string> shArgs = {"-c", "exec \"$@\" 2>\"$0\"", errFile, peerPath()};
        shArgs.insert(shArgs.end(), args.begin(), args.end());
        // Thanks to exec the shell is replaced by the peer, so the pid and exit code held in
        // process are the peer's own. The test that sends SIGTERM depends on this.
        return startProgram("/bin/sh", shArgs, process);
    }
    // What the peer wrote to stderr so far.
    std::string err() const { return readAll(errFile); }
};

// A PulseAudio server with the null sink is reachable (tools/test starts one).
bool nullSinkReachable(std::string& why) {
    // Plays at amplitude 0, so the probe adds no sound that another test could measure. On failure
    // why holds the reason for the skip message.
    TonePlayer probe;
    return probe.start("vivix_null", 1000.0, 0.0f, why);
}

struct PeerBlock {
    // Names are made before the constructor body runs, since the body opens the block with them.
    std::string mapping = uniqueName("block");
    std::string event = uniqueName("event");
    SoundSync sync;
    // The result is not reported from here; tests check sync.block for null before they use it.
    PeerBlock() { openSoundSyncNamed(sync, mapping.c_str(), event.c_str()); }
    ~PeerBlock() {
        // The test's own view is closed first, then the names are removed so that nothing stays
        // behind in shared memory.
        closeSoundSync(sync);
        removeSharedEvent(event.c_str());
        removeSharedMapping(mapping.c_str());
    }
    // args followed by the options naming this block and event.
    std::vector<std::string> withNames(std::vector<std::string> args) const {
        args.insert(args.end(), {"--block-name", mapping, "--event-name", event});
        return args;
    }
};

TEST(SonoDeckPeer, ToneShowsInTheBlockAndTheQuitRequestEndsThePeer) {
    std::string why;
    TonePlayer tone;
    if (!tone.start("vivix_null", 1000.0, 0.5f, why)) {
        GTEST_SKIP() << "no PulseAudio server with the sink vivix_null: " << why;
    }
    tone.toneOn = true;
    TempFolder home;
    // Keeps the peer's registry in the temporary folder, where the end of this test opens it, and
    // away from the user's real settings.
    ScopedEnv config("XDG_CONFIG_HOME", home.path.c_str());
    PeerBlock pb;
    ASSERT_NE(pb.sync.block, nullptr);
    SoundSyncBlock& block = *pb.sync.block;
    // A field that belongs to the program. It is checked again at the end to show that the peer
    // left it alone.
    block.adjustLevel = 1;

    PeerRun peer(home);
    // A sink's monitor source records whatever is played into the sink, so the peer hears the
    // test's own tone.
    ASSERT_TRUE(peer.start(pb.withNames({"--source", "vivix_null.monitor", "/PPLAY"})));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(waitEvent(pb.sync.event, 3000), EventWait::signalled) << peer.err();
    // A freshly started null sink may first hand its monitor a long block of silence, rendered
    // before anything asked for a short latency; the tone follows it.
    EXPECT_TRUE(waitUntil(6000, [&] { return block.bandsA[4].get() > 0.8f; })) << peer.err();
    // Counts from the start of the peer, not from now: if the tone took more than two seconds to
    // appear, this does not wait at all.
    std::this_thread::sleep_until(started + std::chrono::seconds(2));
    ASSERT_TRUE(isProcessAlive(peer.process)) << peer.err();

    // Judge the loudest frame of a short stretch: on a loaded machine the test's own tone player
    // can drop a few milliseconds, and one frame read at random may hold that gap.
    SoundFrame f = readSoundFrame(block);
    // Compares the quieter channel of each frame, so a frame with a gap in just one channel does
    // not count as loud.
    const auto louder = [](const SoundFrame& a, const SoundFrame& b) {
        return std::min(a.leftLevel, a.rightLevel) > std::min(b.leftLevel, b.rightLevel);
    };
    // Fifty looks at least 10 ms apart, so the stretch lasts half a second or more.
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const SoundFrame next = readSoundFrame(block);
        if (louder(next, f)) {
            f = next;
        }
    }
    EXPECT_EQ(block.soundRunning.get(), 1u);
    EXPECT_EQ(block.peerVersionMajor.get(), 1u);
    EXPECT_TRUE(f.levelCount == 441 || f.levelCount == 480) << f.levelCount;
    // An ASSERT, because the checks below divide by this value.
    ASSERT_GT(f.volumeScale, 0.0f);
    // Amplitude 0.5: mean absolute 0.32 of full scale, above the level's full scale.
    EXPECT_GT(f.leftLevel / f.volumeScale, 0.9f);
    EXPECT_GT(f.rightLevel / f.volumeScale, 0.9f);
    for (int b = 0; b < kSoundBandCount; ++b) {
        // The tone falls into band 4, so each other band must stay strictly below it in both
        // arrays. Comparing the band with itself would fail.
        if (b != 4) {
            EXPECT_LT(f.bandsA[b], f.bandsA[4]) << "band " << b;
            EXPECT_LT(f.bandsB[b], f.bandsB[4]) << "band " << b;
        }
    }
    EXPECT_GT(f.bandsA[4], 0.8f * f.bandScale);

    block.peerQuitRequest = 1;
    ASSERT_TRUE(waitProcess(peer.process, 3000)) << peer.err();
    EXPECT_EQ(peer.process.exitCode, 0) << peer.err();
    // The peer takes the request back before it goes; left at 1, it would still be standing for
    // the next peer on the same block.
    EXPECT_EQ(block.peerQuitRequest.get(), 0u);
    EXPECT_EQ(block.soundRunning.get(), 0u);
    EXPECT_EQ(block.leftLevel.get(), 0.0f);
    EXPECT_EQ(block.bandsA[4].get(), 0.0f);
    // Version 0 tells readers that no peer is attached, while the block's own version and the
    // program's fields stay valid.
    EXPECT_EQ(block.peerVersionMajor.get(), 0u);
    EXPECT_EQ(block.blockVersion.get(), kSoundSyncBlockVersion);
    EXPECT_EQ(block.adjustLevel.get(), 1u);

    // The peer registered itself where the saver and the configuration program look.
    Registry reg;
    // Opened only after the peer has exited, so its entries are complete by now.
    ASSERT_TRUE(openRegistry(reg, home.path + "/vivix/registry.sqlite"));
    uint32_t structVer = 0;
    EXPECT_EQ(regGetDword(reg, regSubKey(RegRoot::CurrentUser, "Software\\SonoDeck"), "StructVer",
                          structVer),
              kRegOk);
    EXPECT_EQ(structVer, 13u);
    std::string path;
    EXPECT_EQ(regGetString(reg, regSubKey(RegRoot::LocalMachine, "Software\\SonoDeck"), "", path),
              kRegOk);
    // Compares the files rather than their spelling, since either path may be relative or pass
    // through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(peerPath()));
    closeRegistry(reg);
}

TEST(SonoDeckPeer, FailuresExitWithAMessageAndLeaveTheBlockStopped) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* pulseServer;  // null: as the test has it
        // Such a row is passed over, not failed, when no server with the null sink is running.
        bool needsServer;
        bool foreignBlock;
        const char* message;
    };
    // The first row names a socket that does not exist, so it fails the same way whether or not a
    // server is running. The foreign block row also runs without one.
    const Case cases[] = {
        {"no server",
         {"/PPLAY"},
         "unix:/nonexistent/vivix/native",
         false,
         false,
         "no sound server"},
        {"missing source",
         {"/PPLAY", "--source", "vivix_no_such_source"},
         nullptr,
         true,
         false,
         "no sound source named \"vivix_no_such_source\""},
        {"foreign block", {"/PPLAY"}, nullptr, false, true, "foreign size or version"},
    };
    std::string why;
    // Asked once before the loop, while PULSE_SERVER still has the value the tests were started
    // with.
    const bool server = nullSinkReachable(why);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsServer && !server) {
            std::printf("skipped \"%s\": no PulseAudio server (%s)\n", c.name, why.c_str());
            // Only this row is left out; GTEST_SKIP would end the whole test and lose the rows
            // after it.
            continue;
        }
        TempFolder home;
        ScopedEnv config("XDG_CONFIG_HOME", home.path.c_str());
        // Optional because only a row with its own server address changes the variable. It ends
        // with the loop pass, so the next row starts without the override.
        std::optional<ScopedEnv> pulse;
        if (c.pulseServer != nullptr) {
            pulse.emplace("PULSE_SERVER", c.pulseServer);
        }
        // These names serve only the foreign row; the other rows use the block that pb opened.
        const std::string mapping = uniqueName("foreign");
        const std::string event = uniqueName("event");
        SharedMapping foreign;
        PeerBlock pb;
        std::vector<std::string> args = c.args;
        if (c.foreignBlock) {
            // A block of version 12, as an older peer leaves it.
            ASSERT_TRUE(openSharedMapping(mapping.c_str(), kSoundSyncBlockSize, foreign, nullptr));
            // The mapping is opened without the usual block setup, so the test can write a size
            // that fits and a version that does not.
            auto* raw = static_cast<SoundSyncBlock*>(foreign.data);
            raw->blockSize = kSoundSyncBlockSize;
            raw->blockVersion = 12;
            args.insert(args.end(), {"--block-name", mapping, "--event-name", event});
        } else {
            ASSERT_NE(pb.sync.block, nullptr);
            // The peer has to clear this even though it fails before any analysis; otherwise a
            // program would go on waiting for frames that never come.
            pb.sync.block->soundRunning = 1;  // as a peer that died left it
            args = pb.withNames(args);
        }
        PeerRun peer(home);
        ASSERT_TRUE(peer.start(args));
        ASSERT_TRUE(waitProcess(peer.process, 10000));
        EXPECT_EQ(peer.process.exitCode, 1);
        EXPECT_NE(peer.err().find(c.message), std::string::npos) << peer.err();
        if (c.foreignBlock) {
            const auto* raw = static_cast<const SoundSyncBlock*>(foreign.data);
            // A block of another version may be laid out differently, so the peer must refuse it
            // without writing its own version or changing the one it found.
            EXPECT_EQ(raw->blockVersion.get(), 12u);
            EXPECT_EQ(raw->peerVersionMajor.get(), 0u);
            EXPECT_EQ(raw->soundRunning.get(), 0u);
            // This mapping is not held by a PeerBlock, so it is closed and its names removed by
            // hand.
            closeSharedMapping(foreign);
            removeSharedEvent(event.c_str());
            removeSharedMapping(mapping.c_str());
        } else {
            EXPECT_EQ(pb.sync.block->soundRunning.get(), 0u);
            EXPECT_EQ(pb.sync.block->peerVersionMajor.get(), 0u);
        }
    }
}

TEST(SonoDeckPeer, PlainStartAnalysesOnceAClientAttaches) {
    std::string why;
    if (!nullSinkReachable(why)) {
        GTEST_SKIP() << "no PulseAudio server with the sink vivix_null: " << why;
    }
    TempFolder home;
    ScopedEnv config("XDG_CONFIG_HOME", home.path.c_str());
    PeerBlock pb;
    ASSERT_NE(pb.sync.block, nullptr);
    SoundSyncBlock& block = *pb.sync.block;
    PeerRun peer(home);
    // Without /PPLAY the peer attaches to the block but holds off the analysis until clientCount
    // shows a client.
    ASSERT_TRUE(peer.start(pb.withNames({"--source", "vivix_null.monitor"})));
    // The version shows that the peer has attached. Without this wait the check for 0 below could
    // pass merely because the peer was not up yet.
    ASSERT_TRUE(waitUntil(3000, [&] { return block.peerVersionMajor.get() == 1; }));
    // Leaves the peer some time to start the analysis too early, which the next check would catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(block.soundRunning.get(), 0u);
    block.clientCount = 1;  // a saver window attaches
    EXPECT_TRUE(waitUntil(3000, [&] { return block.soundRunning.get() == 1; })) << peer.err();
    // SIGTERM ends it as cleanly as the quit request.
    kill(peer.process.pid, SIGTERM);
    ASSERT_TRUE(waitProcess(peer.process, 3000));
    EXPECT_EQ(peer.process.exitCode, 0) << peer.err();
    EXPECT_EQ(block.soundRunning.get(), 0u);
    EXPECT_EQ(block.peerVersionMajor.get(), 0u);
    // The count belongs to the clients, so a peer that ends must not reset it.
    EXPECT_EQ(block.clientCount.get(), 1u);
}

TEST(SonoDeckPeer, ListsTheServersSources) {
    std::string why;
    if (!nullSinkReachable(why)) {
        GTEST_SKIP() << "no PulseAudio server with the sink vivix_null: " << why;
    }
    TempFolder home;
    const std::string outFile = home.path + "/stdout.txt";
    ProcessHandle lister;
    // As in PeerRun, $0 is the output file and $1 the peer's path, but here stdout is redirected
    // because the list is printed there.
    ASSERT_TRUE(startProgram(
        "/bin/sh", {"-c", "exec \"$1\" --list-sources >\"$0\"", outFile, peerPath()}, lister));
    ASSERT_TRUE(waitProcess(lister, 5000));
    EXPECT_EQ(lister.exitCode, 0);
    // The tab after the name makes sure that the whole name matched and not the start of a longer
    // one.
    EXPECT_NE(readAll(outFile).find("vivix_null.monitor\t"), std::string::npos) << readAll(outFile);
}

// Runs a pactl command and returns its output; "" on failure.
std::string pactl(const std::string& args) {
    std::string out;
    FILE* p = popen(("pactl " + args + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    char buf[256];
    // Each pass takes at most 255 characters, and longer lines are joined again by appending the
    // pieces.
    while (std::fgets(buf, sizeof buf, p) != nullptr) {
        out += buf;
    }
    // Output counts only when the command exits with 0, so callers need just one test for empty.
    // pclose also waits for the command to finish.
    return pclose(p) == 0 ? out : std::string();
}

TEST(SonoDeckPeer, VanishingSourceEndsThePeer) {
    std::string why;
    if (!nullSinkReachable(why)) {
        GTEST_SKIP() << "no PulseAudio server with the sink vivix_null: " << why;
    }
    const std::string sink = "vivix_sonotest_" + std::to_string(getpid());
    // pactl prints the index of the new module, which is what unload-module needs further down.
    // The sink is made for this test alone, so removing it does not disturb tests that use
    // vivix_null.
    const std::string module = pactl("load-module module-null-sink sink_name=" + sink);
    if (module.empty()) {
        GTEST_SKIP() << "pactl could not load a null sink";
    }
    TempFolder home;
    ScopedEnv config("XDG_CONFIG_HOME", home.path.c_str());
    PeerBlock pb;
    ASSERT_NE(pb.sync.block, nullptr);
    PeerRun peer(home);
    ASSERT_TRUE(peer.start(pb.withNames({"/PPLAY", "--source", sink + ".monitor"})));
    // Kept in a variable so that the module is unloaded before the ASSERT below can leave the
    // test; otherwise a failed start would leave the sink on the server.
    const bool running = waitUntil(3000, [&] { return pb.sync.block->soundRunning.get() == 1; });
    pactl("unload-module " + module);
    ASSERT_TRUE(running) << peer.err();
    ASSERT_TRUE(waitProcess(peer.process, 5000));
    // A source that vanishes while the server stays up is final and ends the peer with 1, unlike a
    // lost server, which it waits for.
    EXPECT_EQ(peer.process.exitCode, 1);
    EXPECT_NE(peer.err().find("vanished"), std::string::npos) << peer.err();
    EXPECT_EQ(pb.sync.block->soundRunning.get(), 0u);
}

// Starts (args "--kill": stops) a private PulseAudio server for the current environment.
bool runPulseaudio(const std::vector<std::string>& args) {
    ProcessHandle p;
    // With --daemonize=yes the command returns once the daemon has started up or failed, so exit
    // code 0 means the server is ready for clients.
    return startProgram("pulseaudio", args, p) && waitProcess(p, 10000) && p.exitCode == 0;
}

// The -n option skips the default startup script, so only the two modules named here are loaded:
// the sink and the local socket. An idle time of -1 keeps the server running while no client is
// connected, as before the peer starts.
const std::vector<std::string> kPrivateServer = {"--daemonize=yes",
                                                 "--exit-idle-time=-1",
                                                 "--system=false",
                                                 "--disallow-exit",
                                                 "-n",
                                                 "--load=module-null-sink sink_name=vivix_null",
                                                 "--load=module-native-protocol-unix"};

TEST(SonoDeckPeer, ReconnectsWhenTheServerRestarts) {
    TempFolder home;
    const std::string runtime = home.path + "/xdg";
    // The server keeps its socket and pid file here. The --kill call finds its target through that
    // pid file, so with the normal path it could stop the user's own server.
    const std::string pulseRuntime = home.path + "/pulse";
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(pulseRuntime);
    // A runtime directory is meant to be accessible to its owner only.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ScopedEnv config("XDG_CONFIG_HOME", home.path.c_str());
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
    ScopedEnv pulse("PULSE_RUNTIME_PATH", pulseRuntime.c_str());
    // A value from the surrounding run would outrank the runtime path and lead the peer to a
    // different server.
    ScopedEnv server("PULSE_SERVER", nullptr);
    if (!runPulseaudio(kPrivateServer)) {
        GTEST_SKIP() << "could not start a private PulseAudio server";
    }
    // Stops the private server however the test ends. Declared after the environment variables, it
    // is destroyed before them, so --kill still reaches the private server; the peer, declared
    // later, is already gone by then.
    struct ServerGuard {
        ~ServerGuard() { runPulseaudio({"--kill"}); }
    } serverGuard;
    PeerBlock pb;
    ASSERT_NE(pb.sync.block, nullptr);
    SoundSyncBlock& block = *pb.sync.block;
    PeerRun peer(home);
    ASSERT_TRUE(peer.start(pb.withNames({"/PPLAY", "--source", "vivix_null.monitor"})));
    EXPECT_TRUE(waitUntil(5000, [&] { return block.soundRunning.get() == 1; })) << peer.err();

    ASSERT_TRUE(runPulseaudio({"--kill"}));
    // Losing the server only stops the frames: the peer clears soundRunning but stays alive and
    // keeps its version in the block, so clients can tell a pause from a peer that left.
    EXPECT_TRUE(waitUntil(5000, [&] { return block.soundRunning.get() == 0; })) << peer.err();
    EXPECT_TRUE(isProcessAlive(peer.process)) << peer.err();
    EXPECT_EQ(block.peerVersionMajor.get(), 1u);

    ASSERT_TRUE(runPulseaudio(kPrivateServer));
    // The limit is longer than for the first start, because the peer must also notice that the
    // server is back.
    EXPECT_TRUE(waitUntil(8000, [&] { return block.soundRunning.get() == 1; })) << peer.err();
    block.peerQuitRequest = 1;
    ASSERT_TRUE(waitProcess(peer.process, 3000));
    EXPECT_EQ(peer.process.exitCode, 0) << peer.err();
    // The message proves that the peer went through its reconnect path, which soundRunning alone
    // would not show.
    EXPECT_NE(peer.err().find("reconnected"), std::string::npos) << peer.err();
    EXPECT_EQ(block.soundRunning.get(), 0u);
}

}  // namespace
}  // namespace vivix
