/*
 * Plays a short run of rising tones through an SDL audio device that is opened on first use. beep
 * opens the device if needed, builds the samples and queues them; closeBeeper undoes what was
 * opened and resets the record. Both hold the Beeper's lock throughout, and openBeeper relies on
 * its caller holding it. quietSoundLibraries runs before SDL's audio starts, so that ALSA's error
 * handler is already replaced by then.
 */
#include "platform/window/beep.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace vivix {

namespace {

constexpr int kBeepRate = 44100;
constexpr int kToneCount = 5;
constexpr int kFirstToneHz = 1000;
constexpr int kToneStepHz = 200;

// ALSA's error reporter, as its library declares it (a printf-like callback).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

bool openBeeper(Beeper& b) {
    // Set before anything can fail, so after a failed attempt later beeps return at once instead
    // of trying the device again.
    b.triedOpen = true;
    quietSoundLibraries();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        // Remembered so that closeBeeper shuts down the subsystem just when it was started here,
        // not when other code had it running. It stays set if opening the device then fails.
        b.audioStarted = true;
    }
    SDL_AudioSpec want{};
    want.freq = kBeepRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    SDL_AudioSpec have{};
    // Null picks the default output device, and the last 0 allows no format changes, so SDL
    // converts if the hardware differs and the samples can stay 44100 Hz mono.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0)
        return false;
    b.device = id;
    // SDL opens devices paused; without this call the queued samples would never play.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

}  // namespace

void quietSoundLibraries() {
    static std::once_flag once;
    // The environment variable is read on the first call alone; changing it later has no effect.
    std::call_once(once, [] {
        const char* debug = std::getenv("VIVIX_SOUND_DEBUG");
        if (debug != nullptr && *debug != 0 && std::strcmp(debug, "0") != 0)
            return;
        // SDL loads the same library later and finds the handler in place; without the library
        // there is nothing to quiet. The library stays loaded for the process's life (see
        // docs/DEVIATIONS.md, "Sound libraries").
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr)
            return;
        auto setHandler =
            reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler != nullptr)
            setHandler(ignoreAlsaError);
    });
}

void beep(Beeper& b) {
    std::lock_guard<std::mutex> g(b.lock);
    if (b.device == 0 && (b.triedOpen || !openBeeper(b)))
        return;
    // Integer division gives 44 samples per tone, so the five tones make 220 samples or 440 bytes.
    const int perTone = kBeepRate / 1000;
    std::vector<int16_t> samples;
    samples.reserve(size_t(perTone) * kToneCount);
    for (int t = 0; t < kToneCount; ++t) {
        const double hz = kFirstToneHz + kToneStepHz * t;
        // The phase restarts at zero for each tone. The peak of 8000 is about a quarter of the
        // 16-bit range.
        for (int i = 0; i < perTone; ++i)
            samples.push_back(int16_t(8000.0 * std::sin(2.0 * M_PI * hz * i / kBeepRate)));
    }
    SDL_QueueAudio(b.device, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
}

void closeBeeper(Beeper& b) {
    std::lock_guard<std::mutex> g(b.lock);
    // The device has to be closed before the audio subsystem it belongs to.
    if (b.device != 0)
        SDL_CloseAudioDevice(b.device);
    b.device = 0;
    if (b.audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    b.audioStarted = false;
    // Clearing this lets a later beep open the device afresh.
    b.triedOpen = false;
}

}  // namespace vivix
