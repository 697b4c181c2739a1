/*
 * Exercises the memory block and the event through which the saver and a sound program in another
 * process exchange data. The first two tests open the block by name and use a forked child as the
 * other party: one lets it publish extreme values that the control sources must survive, the other
 * checks that a block with a foreign header or size is refused. The last two work on a local block
 * and cover the presence counters, the request flags, the text fields and the copying of a sound
 * frame.
 */
#include "framework/sound_sync.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "framework/control_source.h"
#include "framework/controls.h"
#include "framework_fixture.h"

namespace vivix {
namespace {

// Names of this process's own test blocks, apart from any running saver's.
struct TestNames {
    std::string mapping;
    std::string event;
    explicit TestNames(const char* what) {
        // The process id keeps simultaneous test runs apart, and `what` separates the blocks
        // within one run.
        const std::string base = "VivixFrameworkTest-" + std::to_string(getpid()) + "-" + what;
        mapping = base + "-Mapping";
        event = base + "-Event";
    }
    // Runs on every way out of the scope, including a failed ASSERT, so the names do not stay
    // behind for a later run.
    ~TestNames() {
        removeSharedEvent(event.c_str());
        removeSharedMapping(mapping.c_str());
    }
};

// Runs `body` in a child process (a second party to the block); its result is the exit code.
int runInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The child must not return into the test, where the TestNames destructor would remove
        // names the parent still uses. _exit also skips the exit handlers and buffered output
        // inherited from the parent.
        _exit(body());
    }
    int status = 0;
    // A failed fork, a failed wait or a child killed by a signal gives -1, which no exit code of 0
    // to 255 can equal.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(SoundSyncTest, AFreshBlockIsZeroFilledWithItsHeaderAndSharedWithThePeer) {
    TestNames names("fresh");
    SoundSync sync;
    ASSERT_TRUE(openSoundSyncNamed(sync, names.mapping.c_str(), names.event.c_str()));
    ASSERT_NE(sync.block, nullptr);
    EXPECT_EQ(sync.mapping.size, size_t(kSoundSyncBlockSize));
    EXPECT_EQ(sync.block->blockSize, 5202u);
    EXPECT_EQ(sync.block->blockVersion, 13u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(sync.block);
    size_t nonZero = 0;
    // Counting starts behind the two 4-byte header fields, which are the only bytes allowed to be
    // nonzero in a new block.
    for (size_t i = 8; i < kSoundSyncBlockSize; ++i) {
        nonZero += bytes[i] != 0;
    }
    EXPECT_EQ(nonZero, 0u);

    // A peer in another process attaches and publishes nonsense along with a track number.
    const int child = runInChild([&] {
        SoundSync peer;
        if (!openSoundSyncNamed(peer, names.mapping.c_str(), names.event.c_str())) {
            return 1;
        }
        SoundSyncBlock& b = *peer.block;
        SoundFrame f;
        // NaN makes every ordered comparison false, so a clamp built from comparisons can let it
        // through; the other values cover negative, zero and infinite input.
        f.leftLevel = std::numeric_limits<float>::quiet_NaN();
        f.rightLevel = -1.0f;
        f.volumeScale = 0.0f;
        f.levelCount = 0;
        f.bandScale = std::numeric_limits<float>::infinity();
        for (int i = 0; i < kSoundBandCount; ++i) {
            f.bandsA[i] = std::numeric_limits<float>::infinity();
            f.bandsB[i] = -f.bandsA[i];
        }
        writeSoundFrame(b, f);
        std::memset(b.infoLine1, 'x', sizeof b.infoLine1);  // no terminating zero
        std::memset(b.infoLine2, 'y', sizeof b.infoLine2);
        b.trackNumber = 7;
        b.soundRunning = 1;
        attachClient(b);
        signalEvent(peer.event);
        closeSoundSync(peer);
        return 0;
    });
    // The child reports by exit code because a failed expectation inside it would not reach the
    // parent's test result. Its writes are visible here only through the shared mapping.
    ASSERT_EQ(child, 0);
    EXPECT_EQ(sync.block->trackNumber, 7u);
    EXPECT_EQ(sync.block->clientCount, 1u);
    // The child signalled and exited before this wait begins, so the signal has to persist until
    // someone takes it.
    EXPECT_EQ(waitEvent(sync.event, 1000), EventWait::signalled);
    // The field is filled to its last byte, so reading must stop at the given size and not look
    // for a zero beyond it.
    EXPECT_EQ(blockText(sync.block->infoLine1, sizeof sync.block->infoLine1), std::string(64, 'x'));
    EXPECT_EQ(blockText(sync.block->infoLine2, sizeof sync.block->infoLine2), std::string(64, 'y'));
    EXPECT_EQ(blockText(sync.block->infoLine3, sizeof sync.block->infoLine3), "");

    // The nonsense drives nothing out of range, with or without automatic gain.
    Framework fw;
    fw.soundBlock = sync.block;
    sync.block->moduleSoundEnabled = 1;
    for (uint32_t autoGain : {0u, 1u}) {
        sync.block->autoGain = autoGain;
        for (int32_t id = kSourceVolume; id < kControlSourceCount; ++id) {
            if (!isSoundSource(id)) {
                continue;
            }
            float state = 0.5f;
            const float v = evaluateSource(fw, id, state, 7.0f, 10.0f, 20.0f);
            // NaN fails both comparisons, so this check rejects it as well as values outside 10 to
            // 20.
            EXPECT_TRUE(v >= 10.0f && v <= 20.0f) << id << " " << v;
        }
        EXPECT_TRUE(isInDrawWindow(fw, 0, 100));
    }
    closeSoundSync(sync);
    EXPECT_EQ(sync.block, nullptr);
    closeSoundSync(sync);  // harmless twice
}

TEST(SoundSyncTest, ABlockOfAnotherLayoutIsRefused) {
    struct Case {
        const char* what;
        size_t size;
        uint32_t blockSize, blockVersion;
    };
    // Each case spoils one thing. The short block carries a correct header, so its refusal has to
    // come from the real size of the mapping.
    const Case cases[] = {
        {"version 12", kSoundSyncBlockSize, 5202, 12},
        {"other size field", kSoundSyncBlockSize, 5000, 13},
        {"short block", 64, 5202, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestNames names(c.what[0] == 'v' ? "v12" : c.what[0] == 'o' ? "size" : "short");
        SharedMapping foreign;
        bool created = false;
        ASSERT_TRUE(openSharedMapping(names.mapping.c_str(), c.size, foreign, &created));
        // A block that already existed under this name would make the case meaningless.
        ASSERT_TRUE(created);
        auto* header = static_cast<uint32_t*>(foreign.data);
        header[0] = c.blockSize;
        header[1] = c.blockVersion;
        const int child = runInChild([&] {
            SoundSync saver;
            // The result is inverted: 1 means the block was opened, so the expected 0 stands for a
            // refusal.
            return openSoundSyncNamed(saver, names.mapping.c_str(), names.event.c_str()) ? 1 : 0;
        });
        EXPECT_EQ(child, 0);
        SoundSync here;
        EXPECT_FALSE(openSoundSyncNamed(here, names.mapping.c_str(), names.event.c_str()));
        EXPECT_EQ(here.block, nullptr);
        // The header lies inside the mapping, so it has to be read before closeSharedMapping.
        EXPECT_EQ(header[0], c.blockSize);  // left as it was
        EXPECT_EQ(header[1], c.blockVersion);
        closeSharedMapping(foreign);
    }
}

TEST(SoundSyncTest, PresenceCountersAndRequests) {
    SoundSyncBlock b{};
    writeProgramVersion(b, {2000, 905});
    EXPECT_EQ(b.programVersionMajor, 2000);
    EXPECT_EQ(b.programVersionMinor, 905);
    b.screenShotRequest = b.wallpaperRequest = b.screenShotOnce = 1;
    b.restartRequest = 1;
    attachSaverWindow(b);
    attachSaverWindow(b);
    attachClient(b);
    // A saver window raises both counters and a client only its own: two windows and one client
    // give 2 and 3.
    EXPECT_EQ(b.saverCount, 2u);
    EXPECT_EQ(b.clientCount, 3u);
    // Attaching a window drops the three pending picture requests but leaves a restart request
    // standing.
    EXPECT_EQ(b.screenShotRequest + b.wallpaperRequest + b.screenShotOnce, 0u);
    EXPECT_EQ(b.restartRequest, 1u);
    b.paletteUsesSound = b.displayUsesSound = 1;
    detachSaverWindow(b);
    EXPECT_EQ(b.saverCount, 1u);
    EXPECT_EQ(b.clientCount, 2u);
    EXPECT_EQ(b.paletteUsesSound + b.displayUsesSound, 0u);
    detachSaverWindow(b);
    // After the detach above the counters are 0 and 1. This call brings the clients to 0, and the
    // next two must leave both at 0 instead of wrapping to 4294967295.
    detachClient(b);
    detachClient(b);  // a counter left at 0 does not wrap
    detachSaverWindow(b);
    EXPECT_EQ(b.saverCount, 0u);
    EXPECT_EQ(b.clientCount, 0u);

    setBlockText(b.displayName, sizeof b.displayName, std::string(300, 'd'));
    // The text is cut to 259 characters, which leaves a byte for the terminating zero.
    EXPECT_EQ(blockText(b.displayName, sizeof b.displayName), std::string(259, 'd'));
    setBlockText(b.displayName, sizeof b.displayName, "Preview");
    EXPECT_EQ(blockText(b.displayName, sizeof b.displayName), "Preview");
    // "Preview" ends with its zero at index 7. Index 8 held a 'd' before, so a zero here shows
    // that the old text was cleared too.
    EXPECT_EQ(b.displayName[8], 0);
}

TEST(SoundSyncTest, FrameCopiesTheSoundPart) {
    SoundSyncBlock b{};
    SoundFrame f;
    f.leftLevel = 1.5f;
    f.levelCount = 9;
    f.bandsB[15] = 2.5f;
    writeSoundFrame(b, f);
    // Exact comparison is fine: 1.5 and 2.5 have exact float values and are only copied.
    EXPECT_EQ(b.leftLevel, 1.5f);
    EXPECT_EQ(b.levelCount, 9u);
    EXPECT_EQ(b.bandsB[15], 2.5f);
    const SoundFrame back = readSoundFrame(b);
    EXPECT_EQ(back.bandsB[15], 2.5f);
    EXPECT_EQ(back.levelCount, 9u);
}

}  // namespace
}  // namespace vivix
