// The shared sound-sync block: the one piece of memory the saver, the configuration program and
// the sound peer share. Its byte layout is fixed (little-endian, packed) so that any peer that
// speaks version 13 can attach to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vivix {

// Name of the shared mapping and of the peer's new-frame event.
inline constexpr const char* kSoundSyncMappingName = "VivixSonoDeckSharedFileMapping";
inline constexpr const char* kSoundSyncEventName = "SonoDeckNewFrameEvent";

// The size and version a block must carry to be accepted.
inline constexpr std::uint32_t kSoundSyncBlockSize = 5202;
inline constexpr std::uint32_t kSoundSyncBlockVersion = 13;

// Number of frequency bands the peer publishes (150Hz .. 18KHz).
inline constexpr int kSoundBandCount = 16;

// A little-endian scalar at any byte offset of the block. Several fields sit at offsets that
// are not a multiple of their size, where a plain reference would be misaligned; this field is
// read and written whole through memcpy (one load or store), converts to and from T, and cannot
// be bound to a T& or T* by mistake. Use get() where a plain T is needed (printf, std::max).
template <typename T>
struct BlockField {
    unsigned char bytes[sizeof(T)];

    T get() const {
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    void set(T v) { std::memcpy(bytes, &v, sizeof v); }
    operator T() const { return get(); }
    BlockField& operator=(T v) {
        set(v);
        return *this;
    }
    BlockField& operator+=(T v) {
        set(T(get() + v));
        return *this;
    }
    BlockField& operator-=(T v) {
        set(T(get() - v));
        return *this;
    }
};

using BlockU16 = BlockField<std::uint16_t>;
using BlockU32 = BlockField<std::uint32_t>;
using BlockI32 = BlockField<std::int32_t>;
using BlockF32 = BlockField<float>;

// The shared block. Fields marked "peer" are written by the sound peer and only read by the
// saver and the configuration program; all others are written by this program. Unnamed
// stretches belong to the peer and are left zero.
struct SoundSyncBlock {
    BlockU32 blockSize;     // 5202
    BlockU32 blockVersion;  // 13
    std::uint8_t reserved8[4];
    BlockF32 leftLevel;    // peer: left-channel level sum
    BlockF32 rightLevel;   // peer: right-channel level sum
    BlockF32 volumeScale;  // peer: full-scale level without automatic gain
    BlockU32 levelCount;   // peer: samples in the level sums
    BlockU32 adjustLevel;  // 1..20, F11/F12
    BlockF32 bandScale;    // peer: full-scale band level without automatic gain
    std::uint8_t reserved36[64];
    BlockF32 bandsA[kSoundBandCount];  // peer: first channel bands
    BlockF32 bandsB[kSoundBandCount];  // peer: second channel bands
    std::uint8_t reserved228[12];
    char infoLine2[64];    // peer: second line of the track box
    char infoLine1[64];    // peer: first line; the box is drawn only when not empty
    char infoLine3[64];    // peer: third line
    BlockU32 trackNumber;  // peer: changes when a new track starts
    std::uint8_t reserved436[8];
    BlockU16 peerVersionMajor;     // peer
    BlockU16 peerVersionMinor;     // peer
    BlockU16 programVersionMajor;  // this program's version, first part
    BlockU16 programVersionMinor;  // this program's version, second part
    std::uint8_t reserved452[20];
    BlockU32 saverCount;
    BlockU32 paletteUsesSound;
    BlockU32 displayUsesSound;
    BlockU32 paletteSoundEnabled;
    BlockU32 moduleSoundEnabled;
    BlockU32 fullScreenCount;
    BlockU32 autoGain;
    std::uint8_t reserved500[266];
    BlockU32 slowCpu;
    BlockU32 soundRunning;  // peer: 1 while it analyses sound
    BlockU32 clientCount;
    char displayName[260];
    BlockU32 restartRequest;
    BlockU32 snapshotRequest;
    BlockI32 keyHorizontal;
    BlockU16 keyDigit;
    BlockI32 keyVertical;
    BlockU32 peerQuitRequest;
    BlockU32 previewRequest;
    BlockU32 screenShotRequest;
    BlockU32 wallpaperRequest;
    BlockU32 screenShotOnce;
    std::uint8_t reserved1076[kSoundSyncBlockSize - 1076];
};

static_assert(offsetof(SoundSyncBlock, blockSize) == 0);
static_assert(offsetof(SoundSyncBlock, blockVersion) == 4);
static_assert(offsetof(SoundSyncBlock, leftLevel) == 12);
static_assert(offsetof(SoundSyncBlock, rightLevel) == 16);
static_assert(offsetof(SoundSyncBlock, volumeScale) == 20);
static_assert(offsetof(SoundSyncBlock, levelCount) == 24);
static_assert(offsetof(SoundSyncBlock, adjustLevel) == 28);
static_assert(offsetof(SoundSyncBlock, bandScale) == 32);
static_assert(offsetof(SoundSyncBlock, bandsA) == 100);
static_assert(offsetof(SoundSyncBlock, bandsB) == 164);
static_assert(offsetof(SoundSyncBlock, infoLine2) == 240);
static_assert(offsetof(SoundSyncBlock, infoLine1) == 304);
static_assert(offsetof(SoundSyncBlock, infoLine3) == 368);
static_assert(offsetof(SoundSyncBlock, trackNumber) == 432);
static_assert(offsetof(SoundSyncBlock, peerVersionMajor) == 444);
static_assert(offsetof(SoundSyncBlock, peerVersionMinor) == 446);
static_assert(offsetof(SoundSyncBlock, programVersionMajor) == 448);
static_assert(offsetof(SoundSyncBlock, programVersionMinor) == 450);
static_assert(offsetof(SoundSyncBlock, saverCount) == 472);
static_assert(offsetof(SoundSyncBlock, paletteUsesSound) == 476);
static_assert(offsetof(SoundSyncBlock, displayUsesSound) == 480);
static_assert(offsetof(SoundSyncBlock, paletteSoundEnabled) == 484);
static_assert(offsetof(SoundSyncBlock, moduleSoundEnabled) == 488);
static_assert(offsetof(SoundSyncBlock, fullScreenCount) == 492);
static_assert(offsetof(SoundSyncBlock, autoGain) == 496);
static_assert(offsetof(SoundSyncBlock, slowCpu) == 766);
static_assert(offsetof(SoundSyncBlock, soundRunning) == 770);
static_assert(offsetof(SoundSyncBlock, clientCount) == 774);
static_assert(offsetof(SoundSyncBlock, displayName) == 778);
static_assert(offsetof(SoundSyncBlock, restartRequest) == 1038);
static_assert(offsetof(SoundSyncBlock, snapshotRequest) == 1042);
static_assert(offsetof(SoundSyncBlock, keyHorizontal) == 1046);
static_assert(offsetof(SoundSyncBlock, keyDigit) == 1050);
static_assert(offsetof(SoundSyncBlock, keyVertical) == 1052);
static_assert(offsetof(SoundSyncBlock, peerQuitRequest) == 1056);
static_assert(offsetof(SoundSyncBlock, previewRequest) == 1060);
static_assert(offsetof(SoundSyncBlock, screenShotRequest) == 1064);
static_assert(offsetof(SoundSyncBlock, wallpaperRequest) == 1068);
static_assert(offsetof(SoundSyncBlock, screenShotOnce) == 1072);
static_assert(sizeof(SoundSyncBlock) == kSoundSyncBlockSize);
static_assert(alignof(SoundSyncBlock) == 1);

// The peer-written sound part of the block, as one value (what the peer publishes per frame).
struct SoundFrame {
    float leftLevel = 0.0f;
    float rightLevel = 0.0f;
    float volumeScale = 0.0f;
    std::uint32_t levelCount = 0;
    float bandScale = 0.0f;
    float bandsA[kSoundBandCount] = {};
    float bandsB[kSoundBandCount] = {};
};

// Copies the sound part out of the block (any thread; fields are read one by one, unlocked).
inline SoundFrame readSoundFrame(const SoundSyncBlock& block) {
    SoundFrame f;
    f.leftLevel = block.leftLevel;
    f.rightLevel = block.rightLevel;
    f.volumeScale = block.volumeScale;
    f.levelCount = block.levelCount;
    f.bandScale = block.bandScale;
    for (int b = 0; b < kSoundBandCount; ++b) {
        f.bandsA[b] = block.bandsA[b];
        f.bandsB[b] = block.bandsB[b];
    }
    return f;
}

// Writes a sound part into the block (the peer's side; any thread).
inline void writeSoundFrame(SoundSyncBlock& block, const SoundFrame& f) {
    block.leftLevel = f.leftLevel;
    block.rightLevel = f.rightLevel;
    block.volumeScale = f.volumeScale;
    block.levelCount = f.levelCount;
    block.bandScale = f.bandScale;
    for (int b = 0; b < kSoundBandCount; ++b) {
        block.bandsA[b] = f.bandsA[b];
        block.bandsB[b] = f.bandsB[b];
    }
}

}  // namespace vivix
