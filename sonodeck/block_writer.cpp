/*
 * Writes the peer's fields of the shared sound block: version, sound frames and track lines.
 * Publishing stores the frame before raising soundRunning, while stopping lowers the flag first.
 * Track text passes through blockLineText on its way into the fixed-size lines, and detachPeer
 * empties what the other functions wrote.
 */
#include "sonodeck/block_writer.h"

#include "framework/sound_sync.h"

namespace vivix {

void writePeerVersion(SoundSyncBlock& block) {
    block.peerVersionMajor = kSonoDeckVersionMajor;
    block.peerVersionMinor = kSonoDeckVersionMinor;
}

void publishSoundFrame(SoundSyncBlock& block, const SoundFrame& frame) {
    writeSoundFrame(block, frame);
    block.soundRunning = 1;
}

void stopSoundFrames(SoundSyncBlock& block) {
    // soundRunning first, so a reader never takes the zeroed levels for live silence.
    block.soundRunning = 0;
    writeSoundFrame(block, SoundFrame{});
}

std::string blockLineText(const std::string& text, size_t maxBytes) {
    // The saver reads block lines in its single-byte character set (Latin-1); the desktop's
    // player speaks UTF-8.
    std::string out;
    size_t i = 0;
    // Each pass adds exactly one byte, so the limit can never split a character.
    while (i < text.size() && out.size() < maxBytes) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; a stray continuation byte
        // (10xxxxxx) gets 0 and counts as broken.
        size_t len = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        // The lead's payload bits, extended by six per following byte: C3 A9 gives 3, then 3 * 64
        // + 0x29 = 0xE9.
        uint32_t code = len == 1   ? lead
                        : len == 2 ? lead & 0x1F
                        : len == 3 ? lead & 0x0F
                                   : lead & 7;
        bool whole = len > 0 && i + len <= text.size();
        for (size_t k = 1; whole && k < len; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next >> 6) == 0x2;
            code = (code << 6) | (next & 0x3F);
        }
        if (!whole) {
            out.push_back('?');  // a broken sequence: one byte at a time
            ++i;
            continue;
        }
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            out.push_back(' ');
        } else {
            out.push_back(code <= 0xFF ? char(code) : '?');
        }
        i += len;
    }
    return out;
}

void writeTrackLines(SoundSyncBlock& block, const TrackLines& lines) {
    // The text limit is one byte below the field size, 63 for a 64-byte line.
    setBlockText(block.infoLine1, sizeof block.infoLine1,
                 blockLineText(lines.line1, sizeof block.infoLine1 - 1));
    setBlockText(block.infoLine2, sizeof block.infoLine2,
                 blockLineText(lines.line2, sizeof block.infoLine2 - 1));
    setBlockText(block.infoLine3, sizeof block.infoLine3,
                 blockLineText(lines.line3, sizeof block.infoLine3 - 1));
    block.trackNumber = lines.trackNumber;
}

void detachPeer(SoundSyncBlock& block) {
    stopSoundFrames(block);
    writeTrackLines(block, TrackLines{});
    block.peerVersionMajor = 0;
    block.peerVersionMinor = 0;
}

}  // namespace vivix
