/*
 * Finds the media player to follow on the session bus and turns its metadata into track lines.
 * After connectMpris, queryCurrentTrack lists the bus names, asks each player for its status,
 * picks one and parses its Metadata property into a TrackInfo; trackLinesFor then makes the lines
 * and moves the track number. Bus calls block up to the given timeout, and a failed one yields a
 * null reply that ends as empty text or an empty track. Whoever receives a reply has to unref it.
 */
#include "sonodeck/mpris.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace vivix {

namespace {

constexpr const char* kPlayerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";

// The text of a string or object-path value at iter; "" for other types.
std::string stringAt(DBusMessageIter* iter) {
    // The type is checked first because get_basic writes whatever the value's type dictates, and s
    // has room for a pointer only. The text belongs to the message, so it is copied.
    const int type = dbus_message_iter_get_arg_type(iter);
    if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH) {
        return {};
    }
    const char* s = nullptr;
    dbus_message_iter_get_basic(iter, &s);
    return s != nullptr ? std::string(s) : std::string();
}

// A string, or an array of strings joined with ", ".
std::string namesAt(DBusMessageIter* iter) {
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY) {
        return stringAt(iter);
    }
    std::string joined;
    DBusMessageIter items;
    dbus_message_iter_recurse(iter, &items);
    // Runs to the end of the array rather than to the first odd element; empty names add no
    // separator, so "A", "", "B" becomes "A, B".
    while (dbus_message_iter_get_arg_type(&items) != DBUS_TYPE_INVALID) {
        const std::string name = stringAt(&items);
        if (!name.empty()) {
            if (!joined.empty()) {
                joined += ", ";
            }
            joined += name;
        }
        dbus_message_iter_next(&items);
    }
    return joined;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Sends a method call and waits for its reply; null on error or timeout.
DBusMessage* callMethod(DBusConnection* c, DBusMessage* call, int timeoutMs) {
    // Lets callers pass a freshly created message without testing whether its allocation
    // succeeded.
    if (call == nullptr) {
        return nullptr;
    }
    DBusError err;
    dbus_error_init(&err);
    // libdbus turns an error reply into null as well, so a non-null result is a real answer. The
    // error text is dropped.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, call, timeoutMs, &err);
    // The call is released here whatever the outcome; callers must not touch it again.
    dbus_message_unref(call);
    dbus_error_free(&err);
    return reply;
}

// Properties.Get(kPlayerInterface, property) of one player.
DBusMessage* getPlayerProperty(DBusConnection* c, const std::string& player, const char* property,
                               int timeoutMs) {
    DBusMessage* call = dbus_message_new_method_call(player.c_str(), kPlayerPath,
                                                     "org.freedesktop.DBus.Properties", "Get");
    if (call == nullptr) {
        return nullptr;
    }
    const char* iface = kPlayerInterface;
    if (!dbus_message_append_args(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &property,
                                  DBUS_TYPE_INVALID)) {
        // The message has not been handed to callMethod yet, so it is released here.
        dbus_message_unref(call);
        return nullptr;
    }
    return callMethod(c, call, timeoutMs);
}

std::vector<std::string> listBusNames(DBusConnection* c, int timeoutMs) {
    std::vector<std::string> names;
    DBusMessage* reply =
        callMethod(c,
                   dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ListNames"),
                   timeoutMs);
    // An empty list stands for a failed call too, and the caller then finds no players.
    if (reply == nullptr) {
        return names;
    }
    DBusMessageIter iter;
    if (dbus_message_iter_init(reply, &iter) &&
        dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY) {
        DBusMessageIter items;
        dbus_message_iter_recurse(&iter, &items);
        while (dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_STRING) {
            names.push_back(stringAt(&items));
            dbus_message_iter_next(&items);
        }
    }
    dbus_message_unref(reply);
    return names;
}

// The string inside the variant a Properties.Get reply carries.
std::string variantString(DBusMessage* reply) {
    // Accepts a null reply, giving "", and leaves the release of a real one to the caller.
    DBusMessageIter iter;
    if (reply == nullptr || !dbus_message_iter_init(reply, &iter) ||
        dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
        return {};
    }
    DBusMessageIter inner;
    dbus_message_iter_recurse(&iter, &inner);
    return stringAt(&inner);
}

}  // namespace

// Cuts the query and fragment, drops trailing slashes, takes the last part and decodes it:
// "/music/My%20Song.ogg#t=10" gives "My Song.ogg". Decoding comes last so that an encoded '?', '#'
// or '/' stays part of the name instead of cutting it.
std::string titleFromUrl(const std::string& url) {
    std::string path = url;
    const size_t query = path.find_first_of("?#");
    if (query != std::string::npos) {
        path.resize(query);
    }
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    const size_t slash = path.rfind('/');
    const std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string out;
    for (size_t i = 0; i < part.size(); ++i) {
        // Both digits must lie inside the part and be hexadecimal, otherwise the '%' is kept as it
        // is: "%41" gives 4 * 16 + 1 = 65, an 'A', while "100%" stays unchanged.
        if (part[i] == '%' && i + 2 < part.size() && hexValue(part[i + 1]) >= 0 &&
            hexValue(part[i + 2]) >= 0) {
            const int v = hexValue(part[i + 1]) * 16 + hexValue(part[i + 2]);
            // A decoded zero would end the line early; keep it encoded.
            if (v != 0) {
                out.push_back(char(v));
                i += 2;
                continue;
            }
        }
        out.push_back(part[i]);
    }
    return out;
}

bool parseMprisMetadata(DBusMessageIter* iter, TrackInfo& out) {
    // Cleared first, so nothing of an earlier track remains when keys are absent or the parse
    // fails.
    out = TrackInfo{};
    DBusMessageIter variant;
    // A Properties.Get reply wraps the dictionary in a variant; iter is redirected to the local
    // iterator inside it.
    if (dbus_message_iter_get_arg_type(iter) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(iter, &variant);
        iter = &variant;
    }
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(iter) != DBUS_TYPE_DICT_ENTRY) {
        return false;
    }
    std::string url;
    DBusMessageIter entries;
    dbus_message_iter_recurse(iter, &entries);
    while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&entries, &entry);
        const std::string key = stringAt(&entry);
        // Moves from the key to its value; an entry without a variant there is skipped, and the
        // loop still advances.
        if (dbus_message_iter_next(&entry) &&
            dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
            DBusMessageIter value;
            dbus_message_iter_recurse(&entry, &value);
            if (key == "mpris:trackid") {
                out.trackId = stringAt(&value);
            } else if (key == "xesam:title") {
                out.title = stringAt(&value);
            } else if (key == "xesam:artist") {
                out.artist = namesAt(&value);
            } else if (key == "xesam:album") {
                out.album = stringAt(&value);
            } else if (key == "xesam:url") {
                url = stringAt(&value);
            }
        }
        dbus_message_iter_next(&entries);
    }
    // Decided after the loop because dictionary entries come in no fixed order and a reported
    // title takes precedence over the URL.
    if (out.title.empty() && !url.empty()) {
        out.title = titleFromUrl(url);
    }
    return true;
}

std::vector<std::string> mprisPlayerNames(const std::vector<std::string>& busNames) {
    std::vector<std::string> players;
    const size_t n = std::strlen(kPlayerPrefix);
    for (const std::string& name : busNames) {
        // Strictly longer, so the bare prefix without a player name does not count.
        if (name.size() > n && name.compare(0, n, kPlayerPrefix) == 0) {
            players.push_back(name);
        }
    }
    return players;
}

int choosePlayer(const std::vector<std::string>& statuses) {
    // The wanted status is the outer loop, so a later playing player beats an earlier paused one:
    // "Paused", "Playing" gives 1.
    for (const char* wanted : {"Playing", "Paused"}) {
        for (size_t i = 0; i < statuses.size(); ++i) {
            if (statuses[i] == wanted) {
                return int(i);
            }
        }
    }
    // Also reached when statuses are unknown or empty, as after a timeout; the first player is
    // then followed.
    return statuses.empty() ? -1 : 0;
}

TrackLines trackLinesFor(TrackCounter& counter, const TrackInfo& info) {
    TrackLines lines;
    // An empty report leaves the counter alone, so a track that returns after a gap is not counted
    // again: A, nothing, A, B gives 1, 1, 1, 2.
    if (info == TrackInfo{}) {
        lines.trackNumber = counter.number;
        return lines;
    }
    // Compares all four fields, so a changed title under the same track id, as a radio stream may
    // send, counts as a new track.
    if (!(info == counter.last)) {
        counter.last = info;
        ++counter.number;
    }
    lines.line1 = info.title;
    lines.line2 = info.artist;
    lines.line3 = info.album;
    lines.trackNumber = counter.number;
    return lines;
}

bool connectMpris(MprisClient& client) {
    if (client.connection != nullptr) {
        return true;
    }
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = nullptr;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') {
        // A private connection is not shared with other libdbus users in the process, so this
        // client may close it.
        c = dbus_connection_open_private(address, &err);
    } else {
        // Without an address, libdbus would try to launch a bus; use the standard per-user
        // socket when it is there and otherwise go without.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat st {};
        if (runtime != nullptr && runtime[0] != '\0') {
            const std::string socketPath = std::string(runtime) + "/bus";
            if (stat(socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
                c = dbus_connection_open_private(("unix:path=" + socketPath).c_str(), &err);
            }
        }
    }
    // A connection opened by address has to register with the bus before it can call other names.
    if (c != nullptr && !dbus_bus_register(c, &err)) {
        // libdbus requires a private connection to be closed before its last reference is dropped.
        dbus_connection_close(c);
        dbus_connection_unref(c);
        c = nullptr;
    }
    dbus_error_free(&err);
    if (c == nullptr) {
        return false;
    }
    // A bus that goes away must not end the peer.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    // Stored only once registered, so a non-null pointer means a connection that was ready for
    // calls.
    client.connection = c;
    return true;
}

void closeMpris(MprisClient& client) {
    if (client.connection != nullptr) {
        dbus_connection_close(client.connection);
        dbus_connection_unref(client.connection);
        // Nulling the pointer makes a second close harmless and lets connectMpris open a new
        // connection.
        client.connection = nullptr;
    }
}

bool queryCurrentTrack(MprisClient& client, TrackInfo& info, int timeoutMs) {
    info = TrackInfo{};
    if (client.connection == nullptr) {
        return false;
    }
    // Closing a dead connection here is what allows a later connectMpris to try again, as it
    // returns early while the pointer is set.
    if (!dbus_connection_get_is_connected(client.connection)) {
        closeMpris(client);
        return false;
    }
    const std::vector<std::string> players =
        mprisPlayerNames(listBusNames(client.connection, timeoutMs));
    std::vector<std::string> statuses;
    for (const std::string& p : players) {
        DBusMessage* reply = getPlayerProperty(client.connection, p, "PlaybackStatus", timeoutMs);
        // A failed query still adds an entry (""), which keeps statuses in step with players; the
        // chosen index is used on players below. Waits add up: two players mean four calls, so up
        // to 800 ms at a timeout of 200.
        statuses.push_back(variantString(reply));
        if (reply != nullptr) {
            dbus_message_unref(reply);
        }
    }
    const int chosen = choosePlayer(statuses);
    if (chosen < 0) {
        return false;
    }
    DBusMessage* reply =
        getPlayerProperty(client.connection, players[size_t(chosen)], "Metadata", timeoutMs);
    if (reply == nullptr) {
        return false;
    }
    DBusMessageIter iter;
    const bool ok = dbus_message_iter_init(reply, &iter) && parseMprisMetadata(&iter, info);
    // The parsed strings are copies, so info outlives the reply.
    dbus_message_unref(reply);
    return ok;
}

}  // namespace vivix
