// Track information from the desktop's media player over MPRIS on the session bus.
#pragma once

#include <dbus/dbus.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sonodeck/block_writer.h"

namespace vivix {

// What a player reports about its current track.
struct TrackInfo {
    std::string trackId;  // "mpris:trackid", may be empty
    std::string title;    // "xesam:title", else the file name of "xesam:url"
    std::string artist;   // "xesam:artist" (names joined with ", ")
    std::string album;    // "xesam:album"
    bool operator==(const TrackInfo&) const = default;
};

// Reads an MPRIS metadata dictionary; iter points at the a{sv} array, or at a variant holding
// one. Unknown keys and values of unexpected types are skipped. False when iter holds no
// dictionary (out is then empty).
bool parseMprisMetadata(DBusMessageIter* iter, TrackInfo& out);

// The title a URL gives when a player reports no title: its last path part, %XX decoded.
std::string titleFromUrl(const std::string& url);

// Among the bus names, the MPRIS players ("org.mpris.MediaPlayer2." prefix) in their order.
std::vector<std::string> mprisPlayerNames(const std::vector<std::string>& busNames);

// Index of the player to follow: the first "Playing", else the first "Paused", else the first;
// -1 for none. statuses holds each player's PlaybackStatus.
int choosePlayer(const std::vector<std::string>& statuses);

// Counts tracks: the number moves on each time a different, non-empty track is seen.
struct TrackCounter {
    TrackInfo last;
    uint32_t number = 0;
};

// The block lines for what the player reports (empty lines when info is empty), advancing the
// counter when the track changed.
TrackLines trackLinesFor(TrackCounter& counter, const TrackInfo& info);

// A private connection to the session bus, used by one thread.
struct MprisClient {
    DBusConnection* connection = nullptr;
    uint32_t nextConnectTick = 0;  // when to try again after no bus was found
};

// Connects when there is a session bus ($DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus); never
// starts one. False without a bus.
bool connectMpris(MprisClient& client);
// Closes the connection. Safe on a closed client.
void closeMpris(MprisClient& client);

// Asks the session bus for the chosen player's current track, waiting at most timeoutMs per
// call. False (info empty) without bus or player; a lost bus closes the connection.
bool queryCurrentTrack(MprisClient& client, TrackInfo& info, int timeoutMs);

}  // namespace vivix
