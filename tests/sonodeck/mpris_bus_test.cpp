// Track information over a private session bus: a stand-in media player answers the MPRIS
// property calls; the peer's client and the running peer read it from there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "framework/sound_sync.h"
#include "platform/process.h"
#include "platform/shm.h"
#include "sonodeck/mpris.h"
#include "tests/platform/temp_folder.h"
#include "tests/sonodeck/wait_until.h"

namespace vivix {
namespace {

using test::ScopedEnv;
using test::TempFolder;
using test::waitUntil;

// A dbus-daemon of the test's own.
struct PrivateBus {
    // Stays empty when the daemon did not start, which the test takes as its cue to skip.
    std::string address;
    int pid = -1;
    PrivateBus() {
        // With --fork the daemon leaves the pipeline and runs in the background, so its own
        // printed pid is the only handle for ending it. The address comes on the first line and
        // the pid on the second, in the order they are read below.
        FILE* p =
            popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (p == nullptr) {
            return;
        }
        char line[512];
        if (std::fgets(line, sizeof line, p) != nullptr) {
            address = line;
            // The line break has to go because the address is later used as it stands, both to
            // open a connection and as an environment value.
            while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) {
                address.pop_back();
            }
        }
        if (std::fgets(line, sizeof line, p) != nullptr) {
            pid = std::atoi(line);
        }
        pclose(p);
    }
    ~PrivateBus() {
        // The check matters beyond tidiness: kill with -1 would signal every process the user may
        // signal, and 0 would hit the test's own process group.
        if (pid > 0) {
            kill(pid, SIGTERM);
        }
    }
};

// A media player on the bus: answers Properties.Get for PlaybackStatus and Metadata.
struct FakePlayer {
    DBusConnection* connection = nullptr;
    std::thread serving;
    std::atomic<bool> stop{false};
    // Guards title and trackId, which the test thread changes while the serving thread reads them.
    // The connection is left to the serving thread once start has launched it.
    std::mutex lock;
    std::string title = "First Song";
    std::string trackId = "/org/vivix/track/1";

    bool start(const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        // A private connection is not shared with other libdbus users in this process, so the
        // player may close it itself at the end.
        connection = dbus_connection_open_private(address.c_str(), &err);
        // The bus must know the connection before it can grant a name. Owning the name before
        // start returns means that a client which looks for players afterwards already finds this
        // one.
        if (connection == nullptr || !dbus_bus_register(connection, &err) ||
            dbus_bus_request_name(connection, "org.mpris.MediaPlayer2.vivixtest",
                                  DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &err) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            dbus_error_free(&err);
            return false;
        }
        serving = std::thread([this] { serve(); });
        return true;
    }
    void setTrack(const std::string& newTitle, const std::string& id) {
        std::lock_guard<std::mutex> g(lock);
        title = newTitle;
        trackId = id;
    }
    void serve() {
        while (!stop) {
            // The 10 ms timeout bounds how long the loop can sleep before it looks at stop again.
            dbus_connection_read_write(connection, 10);
            // One read may bring in several messages, so the queue is emptied before the next
            // wait. Messages other than Properties.Get are dropped without an answer.
            while (DBusMessage* msg = dbus_connection_pop_message(connection)) {
                if (dbus_message_is_method_call(msg, "org.freedesktop.DBus.Properties", "Get")) {
                    reply(msg);
                }
                // Popping a message passes its reference to the caller, so it is released here
                // whether or not it was answered.
                dbus_message_unref(msg);
            }
        }
    }
    // Answers PlaybackStatus with a string in a variant, and a request for any other property with
    // the metadata dictionary.
    void reply(DBusMessage* call) {
        const char* iface = nullptr;
        const char* property = nullptr;
        dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &property,
                              DBUS_TYPE_INVALID);
        DBusMessage* r = dbus_message_new_method_return(call);
        DBusMessageIter it, variant, dict;
        dbus_message_iter_init_append(r, &it);
        // Held until the reply is complete, so that one reply never mixes the old title with the
        // new track id. libdbus copies the strings as they are appended.
        std::lock_guard<std::mutex> g(lock);
        if (property != nullptr && std::string(property) == "PlaybackStatus") {
            const char* status = "Playing";
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "s", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &status);
            dbus_message_iter_close_container(&it, &variant);
        } else {
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "a{sv}", &variant);
            dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "{sv}", &dict);
            // Adds one key and its value to the dictionary. The value sits in a variant of its
            // own, and containers are closed in the reverse order of opening, as libdbus requires.
            auto add = [&](const char* key, int type, const char* sig, const char* value) {
                DBusMessageIter entry, v;
                dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
                dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
                dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, sig, &v);
                // For strings and object paths libdbus expects the address of the char pointer,
                // not the pointer itself.
                dbus_message_iter_append_basic(&v, type, &value);
                dbus_message_iter_close_container(&entry, &v);
                dbus_message_iter_close_container(&dict, &entry);
            };
            add("mpris:trackid", DBUS_TYPE_OBJECT_PATH, "o", trackId.c_str());
            add("xesam:title", DBUS_TYPE_STRING, "s", title.c_str());
            add("xesam:album", DBUS_TYPE_STRING, "s", "The Album");
            dbus_message_iter_close_container(&variant, &dict);
            dbus_message_iter_close_container(&it, &variant);
        }
        dbus_connection_send(connection, r, nullptr);
        dbus_message_unref(r);
    }
    ~FakePlayer() {
        // The thread must have ended before the connection is closed, since serve uses it without
        // a lock. After a failed start there is no thread to join.
        stop = true;
        if (serving.joinable()) {
            serving.join();
        }
        if (connection != nullptr) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
};

TEST(SonoDeckMprisBus, ThePlayersTrackReachesTheClientAndThePeersBlock) {
    PrivateBus bus;
    if (bus.address.empty()) {
        GTEST_SKIP() << "could not start a private dbus-daemon";
    }
    // Declared after the bus, so the player is gone before the daemon is told to end.
    FakePlayer player;
    ASSERT_TRUE(player.start(bus.address));
    // Leads libdbus to the private bus instead of the user's own, where a real media player might
    // answer.
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str());

    MprisClient client;
    ASSERT_TRUE(connectMpris(client));
    TrackInfo info;
    ASSERT_TRUE(queryCurrentTrack(client, info, 1000));
    EXPECT_EQ(info.title, "First Song");
    EXPECT_EQ(info.album, "The Album");
    EXPECT_EQ(info.trackId, "/org/vivix/track/1");
    closeMpris(client);

    // The peer started plainly waits for a client before it analyses, but publishes the track
    // lines meanwhile; no sound server is needed for that.
    TempFolder home;
    ScopedEnv config("XDG_CONFIG_HOME", home.path.c_str());
    const std::string mapping = "VivixSonoMpris-" + std::to_string(getpid());
    const std::string event = mapping + "-event";
    SoundSync sync;
    ASSERT_TRUE(openSoundSyncNamed(sync, mapping.c_str(), event.c_str()));
    SoundSyncBlock& block = *sync.block;
    const char* dir = std::getenv("VIVIX_BINARY_DIR");
    ProcessHandle peer;
    ASSERT_TRUE(startProgram(std::string(dir != nullptr ? dir : VIVIX_BINARY_DIR) + "/sonodeck",
                             {"--block-name", mapping, "--event-name", event}, peer));
    EXPECT_TRUE(waitUntil(5000, [&] { return blockText(block.infoLine1, 64) == "First Song"; }));
    EXPECT_EQ(blockText(block.infoLine3, 64), "The Album");
    EXPECT_EQ(blockText(block.infoLine2, 64), "");
    // The test relies on no particular number, only that it is not zero and differs once the track
    // changes.
    const uint32_t first = block.trackNumber.get();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(block.soundRunning.get(), 0u);

    player.setTrack("Second Song", "/org/vivix/track/2");
    EXPECT_TRUE(waitUntil(5000, [&] { return blockText(block.infoLine1, 64) == "Second Song"; }));
    EXPECT_NE(block.trackNumber.get(), first);

    block.peerQuitRequest = 1;
    const bool ended = waitProcess(peer, 3000);
    // A peer that ignores the request is ended before the ASSERT below can leave the test, so it
    // does not outlive the run.
    if (!ended) {
        terminateProcess(peer, 1000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(peer.exitCode, 0);
    // A peer that quits takes its track out of the block, so no stale title remains for readers.
    EXPECT_EQ(blockText(block.infoLine1, 64), "");
    EXPECT_EQ(block.trackNumber.get(), 0u);
    closeSoundSync(sync);
    removeSharedEvent(event.c_str());
    removeSharedMapping(mapping.c_str());
}

}  // namespace
}  // namespace vivix
