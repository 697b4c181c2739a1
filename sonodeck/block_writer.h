// The peer's side of the shared sound block: the fields it owns and how it leaves them.
#pragma once

#include <cstdint>
#include <string>

#include "framework/sound_sync_block.h"

namespace vivix {

// The peer's own version, shown by the configuration program in its title.
inline constexpr uint16_t kSonoDeckVersionMajor = 1;
inline constexpr uint16_t kSonoDeckVersionMinor = 0;

// The three track-information lines and the track number the peer publishes.
struct TrackLines {
    std::string line1;  // the title; the saver draws the box only when this is not empty
    std::string line2;  // the artist
    std::string line3;  // the album
    uint32_t trackNumber = 0;
};

// Writes the peer's version into peerVersionMajor/peerVersionMinor (at attach).
void writePeerVersion(SoundSyncBlock& block);

// Publishes one analysed frame and sets soundRunning to 1. Capture thread.
void publishSoundFrame(SoundSyncBlock& block, const SoundFrame& frame);

// Clears the levels and bands and sets soundRunning to 0 (analysis stopped or interrupted).
void stopSoundFrames(SoundSyncBlock& block);

// Writes the track lines (each cut to 63 bytes on a character boundary, control characters
// blanked) and the track number. Any thread.
void writeTrackLines(SoundSyncBlock& block, const TrackLines& lines);

// The peer leaves: frames stopped, track lines emptied, trackNumber and the peer version 0.
void detachPeer(SoundSyncBlock& block);

// The text as written into a 64-byte block line: UTF-8 converted to Latin-1 (characters past
// U+00FF and broken sequences as '?', control characters as blanks), at most maxBytes.
std::string blockLineText(const std::string& text, size_t maxBytes);

}  // namespace vivix
