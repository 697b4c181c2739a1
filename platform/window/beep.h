// The acknowledgement beep of the saver's hot keys: five 1-millisecond tones at 1000, 1200, 1400,
// 1600 and 1800 Hz through SDL audio. Silent when no audio device can be opened.
#pragma once

#include <cstdint>

namespace vivix {

// An audio device opened on the first beep and kept until closeBeeper.
struct Beeper {
    uint32_t device = 0;  // SDL audio device id, 0 while none is open
    bool triedOpen = false;
    bool audioStarted = false;  // this record started SDL's audio subsystem
};

// Queues the five tones and returns at once. Window thread.
void beep(Beeper& beeper);

// Closes the device and the audio subsystem this record started. Window thread.
void closeBeeper(Beeper& beeper);

}  // namespace vivix
