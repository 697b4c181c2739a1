#include "platform/window/beep.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace vivix {

namespace {

constexpr int kBeepRate = 44100;
constexpr int kToneCount = 5;
constexpr int kFirstToneHz = 1000;
constexpr int kToneStepHz = 200;

bool openBeeper(Beeper& b) {
    b.triedOpen = true;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        b.audioStarted = true;
    }
    SDL_AudioSpec want{};
    want.freq = kBeepRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0)
        return false;
    b.device = id;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

}  // namespace

void beep(Beeper& b) {
    if (b.device == 0 && (b.triedOpen || !openBeeper(b)))
        return;
    const int perTone = kBeepRate / 1000;
    std::vector<int16_t> samples;
    samples.reserve(size_t(perTone) * kToneCount);
    for (int t = 0; t < kToneCount; ++t) {
        const double hz = kFirstToneHz + kToneStepHz * t;
        for (int i = 0; i < perTone; ++i)
            samples.push_back(int16_t(8000.0 * std::sin(2.0 * M_PI * hz * i / kBeepRate)));
    }
    SDL_QueueAudio(b.device, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
}

void closeBeeper(Beeper& b) {
    if (b.device != 0)
        SDL_CloseAudioDevice(b.device);
    b.device = 0;
    if (b.audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    b.audioStarted = false;
    b.triedOpen = false;
}

}  // namespace vivix
