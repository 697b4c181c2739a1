// The acknowledgement beep of the saver's hot keys: five 1-millisecond tones at 1000, 1200, 1400,
// 1600 and 1800 Hz through SDL audio. Silent when no audio device can be opened.
#pragma once

#include <cstdint>
#include <mutex>

namespace vivix {

// An audio device opened on the first beep and kept until closeBeeper.
struct Beeper {
    std::mutex lock;      // beeps may come from the window and the drawing thread
    uint32_t device = 0;  // SDL audio device id, 0 while none is open
    bool triedOpen = false;
    bool audioStarted = false;  // this record started SDL's audio subsystem
};

// Queues the five tones and returns at once. The sound libraries stay quiet on stderr unless
// VIVIX_SOUND_DEBUG is set (see quietSoundLibraries). Any thread.
void beep(Beeper& beeper);

// Closes the device and the audio subsystem this record started. Any thread, once no more beeps
// come.
void closeBeeper(Beeper& beeper);

// Keeps the sound libraries SDL loads (ALSA's error reports, on a machine without a sound
// server) from writing to stderr, unless the environment variable VIVIX_SOUND_DEBUG is set and
// not "0". Any thread; idempotent.
void quietSoundLibraries();

}  // namespace vivix
