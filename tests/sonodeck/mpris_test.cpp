/*
 * Tests the track information code without any message bus. MetadataMessage builds a dictionary
 * inside a message that is never sent: its constructor opens the containers, the add methods
 * append entries, and parse closes the containers and gives the result to the parser. Entries must
 * therefore be added before parse, and parse can run only once per object. The remaining tests
 * call the functions for URL titles, player choice and track numbering with plain values.
 */
#include "sonodeck/mpris.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vivix {
namespace {

// Builds a message whose one argument is an a{sv} metadata dictionary (or, with wrapInVariant,
// a variant holding it, as Properties.Get returns it).
struct MetadataMessage {
    DBusMessage* msg = dbus_message_new_signal("/test", "org.test.Meta", "Changed");
    DBusMessageIter top{};
    // Used only in the wrapped form, where it is the variant between the message and the
    // dictionary.
    DBusMessageIter outer{};
    DBusMessageIter dict{};
    // Kept because parse must close exactly the containers that the constructor opened.
    bool wrapped = false;

    explicit MetadataMessage(bool wrapInVariant) : wrapped(wrapInVariant) {
        dbus_message_iter_init_append(msg, &top);
        if (wrapped) {
            dbus_message_iter_open_container(&top, DBUS_TYPE_VARIANT, "a{sv}", &outer);
            dbus_message_iter_open_container(&outer, DBUS_TYPE_ARRAY, "{sv}", &dict);
        } else {
            dbus_message_iter_open_container(&top, DBUS_TYPE_ARRAY, "{sv}", &dict);
        }
    }
    ~MetadataMessage() { dbus_message_unref(msg); }

    // Here value is the address of the data, as libdbus wants it: the address of an int64_t for a
    // number, but the address of the char pointer for a string or object path. The signature has
    // to name the same type as the type argument.
    void addBasic(const char* key, int type, const char* sig, const void* value) {
        DBusMessageIter entry, variant;
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, sig, &variant);
        dbus_message_iter_append_basic(&variant, type, value);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
    }
    void addString(const char* key, const char* value) {
        addBasic(key, DBUS_TYPE_STRING, "s", &value);
    }
    // A list needs one more level than addBasic: entry, variant, array, then the strings.
    void addStrings(const char* key, const std::vector<const char*>& values) {
        DBusMessageIter entry, variant, array;
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &array);
        for (const char* v : values) {
            dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &v);
        }
        dbus_message_iter_close_container(&variant, &array);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
    }
    TrackInfo parse(bool* ok = nullptr) {
        if (wrapped) {
            // Closed from the inside out. Until that is done the message is incomplete and must
            // not be read.
            dbus_message_iter_close_container(&outer, &dict);
            dbus_message_iter_close_container(&top, &outer);
        } else {
            dbus_message_iter_close_container(&top, &dict);
        }
        DBusMessageIter read;
        // Points at the first argument, which is the variant when wrapped and the array itself
        // otherwise, so the parser meets both forms.
        dbus_message_iter_init(msg, &read);
        TrackInfo info;
        const bool parsed = parseMprisMetadata(&read, info);
        if (ok != nullptr) {
            *ok = parsed;
        }
        return info;
    }
};

TEST(SonoDeckMpris, MetadataGivesTitleArtistsAlbumAndTrack) {
    // Both forms must give the same result: the bare dictionary and the one inside a variant.
    for (bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped);
        MetadataMessage m(wrapped);
        const char* path = "/org/mpris/MediaPlayer2/Track/12";
        m.addBasic("mpris:trackid", DBUS_TYPE_OBJECT_PATH, "o", &path);
        const int64_t length = 180000000;
        // A 64-bit number among the strings shows that an entry of another type does not disturb
        // its neighbours.
        m.addBasic("mpris:length", DBUS_TYPE_INT64, "x", &length);
        m.addString("xesam:title", "Blue in Green");
        m.addStrings("xesam:artist", {"Miles", "Bill"});
        m.addString("xesam:album", "Kind");
        bool ok = false;
        const TrackInfo t = m.parse(&ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(t.trackId, "/org/mpris/MediaPlayer2/Track/12");
        EXPECT_EQ(t.title, "Blue in Green");
        EXPECT_EQ(t.artist, "Miles, Bill");
        EXPECT_EQ(t.album, "Kind");
    }
}

TEST(SonoDeckMpris, OddValuesAreSkippedAndTheUrlNamesAnUntitledTrack) {
    MetadataMessage m(false);
    const int32_t number = 3;
    m.addBasic("xesam:album", DBUS_TYPE_INT32, "i", &number);  // wrong type: ignored
    m.addString("xesam:artist", "Solo");                       // a plain string is accepted
    // No title is given, so it comes from the URL: the last path part is "My%20Song.ogg?x=1", the
    // query is dropped, and %20 becomes a space.
    m.addString("xesam:url", "file:///music/My%20Song.ogg?x=1");
    const TrackInfo t = m.parse();
    EXPECT_EQ(t.title, "My Song.ogg");
    EXPECT_EQ(t.artist, "Solo");
    EXPECT_EQ(t.album, "");

    for (auto [url, title] :
         std::vector<std::pair<std::string, std::string>>{{"http://host/a/b/", "b"},
                                                          {"bad%zzname", "bad%zzname"},
                                                          {"zero%00", "zero%00"},
                                                          {"end%4", "end%4"},
                                                          {"", ""}}) {
        EXPECT_EQ(titleFromUrl(url), title) << url;
    }
}

TEST(SonoDeckMpris, NonDictionaryIsRefused) {
    DBusMessage* msg = dbus_message_new_signal("/test", "org.test.Meta", "Changed");
    const char* s = "not a dict";
    dbus_message_append_args(msg, DBUS_TYPE_STRING, &s, DBUS_TYPE_INVALID);
    DBusMessageIter it;
    dbus_message_iter_init(msg, &it);
    // Filled beforehand to prove that a refused message also clears what the caller passed in,
    // rather than leaving the previous track there.
    TrackInfo info{"x", "y", "z", "w"};
    EXPECT_FALSE(parseMprisMetadata(&it, info));
    EXPECT_EQ(info, TrackInfo{});
    dbus_message_unref(msg);
}

TEST(SonoDeckMpris, PlayerChoiceAndNames) {
    // The bare prefix with nothing after it does not count as a player, and the remaining names
    // keep their order.
    EXPECT_EQ(
        mprisPlayerNames({"org.freedesktop.DBus", "org.mpris.MediaPlayer2.vlc", ":1.4",
                          "org.mpris.MediaPlayer2.", "org.mpris.MediaPlayer2.mpv.x"}),
        (std::vector<std::string>{"org.mpris.MediaPlayer2.vlc", "org.mpris.MediaPlayer2.mpv.x"}));
    struct Case {
        std::vector<std::string> statuses;
        int chosen;
    };
    // The result is an index: the first playing entry wins, then a paused one, then simply the
    // first. An empty list gives -1, and an empty status does not rule out the first entry.
    for (const Case& c : {Case{{}, -1}, Case{{"Stopped"}, 0}, Case{{"Stopped", "Paused"}, 1},
                          Case{{"Paused", "Playing", "Playing"}, 1}, Case{{"", "Stopped"}, 0}}) {
        EXPECT_EQ(choosePlayer(c.statuses), c.chosen);
    }
}

TEST(SonoDeckMpris, TrackNumberMovesOnlyWhenTheTrackChanges) {
    TrackCounter counter;
    const TrackInfo a{"/t/1", "A", "Artist", "Album"};
    const TrackInfo b{"/t/2", "B", "Artist", "Album"};
    // Numbering starts at 1 with the first track, so 0 stays free to mean that there was none.
    EXPECT_EQ(trackLinesFor(counter, a).trackNumber, 1u);
    const TrackLines again = trackLinesFor(counter, a);
    EXPECT_EQ(again.trackNumber, 1u);
    EXPECT_EQ(again.line1, "A");
    EXPECT_EQ(again.line2, "Artist");
    EXPECT_EQ(again.line3, "Album");
    EXPECT_EQ(trackLinesFor(counter, b).trackNumber, 2u);
    // The player goes away: empty lines, the number stays; the same track back changes nothing.
    const TrackLines gone = trackLinesFor(counter, TrackInfo{});
    EXPECT_EQ(gone.line1, "");
    EXPECT_EQ(gone.trackNumber, 2u);
    EXPECT_EQ(trackLinesFor(counter, b).trackNumber, 2u);
    // Only the last real track is remembered. Coming back to the first one after the second is a
    // change like any other and gives 3, not the old number 1.
    EXPECT_EQ(trackLinesFor(counter, a).trackNumber, 3u);
}

TEST(SonoDeckMpris, NoBusMeansNoTrack) {
    // Never connected, so the query has to fail and still clear the stale track in info.
    MprisClient client;
    TrackInfo info{"x", "y", "z", "w"};
    EXPECT_FALSE(queryCurrentTrack(client, info, 100));
    EXPECT_EQ(info, TrackInfo{});
}

}  // namespace
}  // namespace vivix
