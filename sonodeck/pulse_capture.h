// Capturing what the desktop plays: a record stream on a sound server's source (by default the
// monitor of the default sink) through libpulse, which PipeWire serves as well.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace vivix {

// One source the server offers.
struct SoundSourceInfo {
    std::string name;
    std::string description;
    uint32_t sampleRate = 0;  // the source's own rate
    bool isMonitor = false;   // the monitor of a sink
};

enum class CaptureState : int {
    idle,        // not capturing
    running,     // the stream is up
    serverLost,  // the connection to the server ended (server stopped or restarted)
    sourceLost,  // the server is there but the source went away
};

// One connection to the server with at most one record stream. Not copyable.
struct PulseCapture {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    SoundSourceInfo source;   // what the stream records
    uint32_t sampleRate = 0;  // the stream's rate (44100 or 48000)
    // The capture fragment asked of the server. The server lowers the monitored output's own
    // latency to it, so much smaller fragments would make the desktop's sound wake (and risk
    // dropouts) more often for little gain: 10 ms keeps a tone's delay to the block near 15 ms.
    uint32_t fragmentMs = 10;
    std::atomic<int> state{int(CaptureState::idle)};
    bool closing = false;  // set (under the loop lock) while tearing down
    // Called on the server connection's own thread with interleaved stereo float frames.
    std::function<void(const float* interleaved, size_t frames)> onSamples;

    PulseCapture() = default;
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;
    ~PulseCapture();
};

// Connects to the server ($PULSE_SERVER or the default; a server is never started), waiting up to
// timeoutMs. A failure of kind `unavailable` when no server answers.
Result connectPulse(PulseCapture& capture, int timeoutMs);

// Every source of the connected server, and the name of the default sink's monitor ("" when
// there is no default sink).
bool listSoundSources(PulseCapture& capture, std::vector<SoundSourceInfo>& sources,
                      std::string& defaultMonitor, std::string& error);

// The source called name, or the default sink's monitor when name is empty. False with a message
// when there is none.
bool findSoundSource(PulseCapture& capture, const std::string& name, SoundSourceInfo& out,
                     std::string& error);

// Opens a stereo float record stream on source at 44.1 or 48 kHz (the source's rate when it is
// one of them) with small fragments, and waits up to timeoutMs for it to run. With pinned, the
// stream stays on this source and reports sourceLost when it goes; otherwise the server may move
// it. onSamples must be set before.
bool startCaptureStream(PulseCapture& capture, const SoundSourceInfo& source, bool pinned,
                        int timeoutMs, std::string& error);

// The capture's state now. Any thread.
CaptureState captureState(const PulseCapture& capture);

// Ends the stream and the connection; no onSamples call runs after it returns. Not on the
// connection's own thread. Safe on a closed capture.
void disconnectPulse(PulseCapture& capture);

}  // namespace vivix
