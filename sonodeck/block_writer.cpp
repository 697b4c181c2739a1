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
    std::string out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t len = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 1;
        if (i + len > text.size()) {
            len = text.size() - i;
        }
        if (out.size() + len > maxBytes) {
            break;
        }
        if (lead < 0x20 || lead == 0x7F) {
            out.push_back(' ');
        } else {
            out.append(text, i, len);
        }
        i += len;
    }
    return out;
}

void writeTrackLines(SoundSyncBlock& block, const TrackLines& lines) {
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
