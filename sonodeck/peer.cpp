#include "sonodeck/peer.h"

#include <atomic>
#include <string>
#include <vector>

#include "framework/sound_sync.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "sonodeck/band_analyzer.h"
#include "sonodeck/block_writer.h"
#include "sonodeck/mpris.h"
#include "sonodeck/peer_registry.h"
#include "sonodeck/pulse_capture.h"

namespace vivix {

namespace {

// The main thread's round: quit requests and the capture's state. Frames do not wait for it;
// they are written from the capture thread as the samples arrive.
constexpr uint32_t kLoopMs = 25;
constexpr uint32_t kTrackPollMs = 1000;
constexpr uint32_t kMprisRetryMs = 5000;
constexpr int kMprisTimeoutMs = 200;
constexpr int kConnectTimeoutMs = 3000;
constexpr uint32_t kReconnectEveryMs = 500;
// After a server comes back, how long its source may take to appear before it counts as gone.
constexpr uint32_t kSourceGraceMs = 5000;
// Without a frame for this long (a suspended source delivers nothing) the levels read silence.
constexpr uint32_t kStaleFrameMs = 100;

// Everything one running peer holds. The capture thread only runs the analysis and writes the
// block's sound part; the main thread does the rest.
struct PeerState {
    const PeerOptions* options = nullptr;
    Clock clock;
    SoundSync sync;
    PulseCapture capture;
    BandAnalyzer analyzer;
    MprisClient mpris;
    TrackCounter tracks;
    std::atomic<uint32_t> lastFrameTick{0};
    std::atomic<bool> framesStale{false};
    uint32_t nextTrackPoll = 0;
};

bool quitRequested(PeerState& p, const volatile std::sig_atomic_t* stopFlag) {
    if (p.sync.block->peerQuitRequest != 0) {
        p.sync.block->peerQuitRequest = 0;
        return true;
    }
    return stopFlag != nullptr && *stopFlag != 0;
}

void pollTrack(PeerState& p) {
    const uint32_t now = tickCount(p.clock);
    if (!tickReached(now, p.nextTrackPoll)) {
        return;
    }
    p.nextTrackPoll = now + kTrackPollMs;
    TrackInfo info;
    if (p.mpris.connection == nullptr && tickReached(now, p.mpris.nextConnectTick)) {
        if (!connectMpris(p.mpris)) {
            p.mpris.nextConnectTick = now + kMprisRetryMs;
        }
    }
    queryCurrentTrack(p.mpris, info, kMprisTimeoutMs);
    writeTrackLines(*p.sync.block, trackLinesFor(p.tracks, info));
}

uint32_t captureRateFor(const SoundSourceInfo& source) {
    return source.sampleRate == 44100 ? 44100 : 48000;
}

// Connects, finds the source and starts the capture; a failure of kind `unavailable` while no
// sound server answers.
Result startAnalysis(PeerState& p) {
    if (Result connected = connectPulse(p.capture, kConnectTimeoutMs); !connected) {
        return connected;
    }
    std::string error;
    if (p.options->fragmentMs != 0) {
        p.capture.fragmentMs = p.options->fragmentMs;
    }
    SoundSourceInfo source;
    if (!findSoundSource(p.capture, p.options->source, source, error)) {
        disconnectPulse(p.capture);
        return failed(FailureKind::other, error);
    }
    if (!initBandAnalyzer(p.analyzer, captureRateFor(source))) {
        disconnectPulse(p.capture);
        return failed(FailureKind::other, "could not set up the analysis");
    }
    SoundSyncBlock* block = p.sync.block;
    p.capture.onSamples = [&p, block](const float* samples, size_t frames) {
        feedStereo(p.analyzer, samples, frames, gainForAdjustLevel(block->adjustLevel),
                   [&p, block](const AnalyzedFrame& f) {
                       publishSoundFrame(*block, f.frame);
                       signalEvent(p.sync.event);
                       p.lastFrameTick = tickCount(p.clock);
                       p.framesStale = false;
                   });
    };
    p.lastFrameTick = tickCount(p.clock);
    p.framesStale = false;
    // A named source stays pinned, so its loss is seen; the default monitor may be moved.
    if (!startCaptureStream(p.capture, source, !p.options->source.empty(), kConnectTimeoutMs,
                            error)) {
        disconnectPulse(p.capture);
        return failed(FailureKind::other, error);
    }
    block->soundRunning = 1;
    return succeeded();
}

void stopAnalysis(PeerState& p) {
    disconnectPulse(p.capture);
    stopSoundFrames(*p.sync.block);
}

// Levels fall to silence while the source delivers nothing (a suspended output).
void checkStaleFrames(PeerState& p) {
    const uint32_t now = tickCount(p.clock);
    if (!p.framesStale && now - p.lastFrameTick.load() > kStaleFrameMs) {
        p.framesStale = true;
        SoundFrame silence;
        silence.levelCount = uint32_t(p.analyzer.hopSize);
        silence.volumeScale = float(p.analyzer.hopSize) * kSampleFullScale * kVolumeFullScaleShare;
        silence.bandScale = kBandFullScale;
        publishSoundFrame(*p.sync.block, silence);
        signalEvent(p.sync.event);
    }
}

enum class LoopEnd { quit, failed };

// Runs until a quit request or a failure that ends the peer.
LoopEnd analyse(PeerState& p, const volatile std::sig_atomic_t* stopFlag, std::FILE* err) {
    bool reconnecting = false;
    uint32_t nextReconnect = 0;
    uint32_t serverBackSince = 0;
    bool serverBack = false;
    for (;;) {
        if (quitRequested(p, stopFlag)) {
            return LoopEnd::quit;
        }
        const uint32_t now = tickCount(p.clock);
        if (!reconnecting) {
            switch (captureState(p.capture)) {
                case CaptureState::running:
                    checkStaleFrames(p);
                    break;
                case CaptureState::serverLost:
                    stopAnalysis(p);
                    std::fprintf(err, "sonodeck: the sound server went away; reconnecting\n");
                    reconnecting = true;
                    serverBack = false;
                    nextReconnect = now + kReconnectEveryMs;
                    break;
                case CaptureState::sourceLost:
                case CaptureState::idle:
                    stopAnalysis(p);
                    std::fprintf(err, "sonodeck: the sound source \"%s\" vanished\n",
                                 p.capture.source.name.c_str());
                    return LoopEnd::failed;
            }
        } else if (tickReached(now, nextReconnect)) {
            nextReconnect = now + kReconnectEveryMs;
            const Result started = startAnalysis(p);
            if (started) {
                std::fprintf(err, "sonodeck: reconnected to the sound server\n");
                reconnecting = false;
            } else if (started.kind == FailureKind::unavailable) {
                serverBack = false;  // still away: keep waiting
            } else {
                if (!serverBack) {
                    serverBack = true;
                    serverBackSince = now;
                } else if (now - serverBackSince > kSourceGraceMs) {
                    std::fprintf(err, "sonodeck: %s\n", started.reason.c_str());
                    stopSoundFrames(*p.sync.block);
                    return LoopEnd::failed;
                }
            }
        }
        pollTrack(p);
        sleepMs(p.clock, kLoopMs);
    }
}

}  // namespace

int runSoundPeer(const PeerOptions& options, const volatile std::sig_atomic_t* stopFlag,
                 std::FILE* err) {
    PeerState p;
    p.options = &options;
    initRealClock(p.clock);
    SoundSyncError why = SoundSyncError::none;
    std::string reason;
    if (!openSoundSyncNamed(p.sync, options.mappingName.c_str(), options.eventName.c_str(), &why,
                            &reason)) {
        std::fprintf(err, "sonodeck: %s\n",
                     describeSoundSyncError(options.mappingName.c_str(), why, reason).c_str());
        return 1;
    }
    SoundSyncBlock& block = *p.sync.block;
    stopSoundFrames(block);
    writePeerVersion(block);

    if (options.registerPeer) {
        Registry reg;
        if (!openDefaultRegistry(reg).ok() ||
            registerSoundPeer(reg, selfExecutablePath()) != kRegOk) {
            std::fprintf(err, "sonodeck: warning: could not register in the registry\n");
        }
        closeRegistry(reg);
    }

    int status = 0;
    // A plain start waits for a saver or the configuration program; /PPLAY starts at once.
    bool quit = false;
    while (!options.playNow && block.clientCount == 0) {
        if (quitRequested(p, stopFlag)) {
            quit = true;
            break;
        }
        pollTrack(p);
        sleepMs(p.clock, kLoopMs);
    }
    if (!quit) {
        if (const Result started = startAnalysis(p); !started) {
            std::fprintf(err, "sonodeck: %s\n", started.reason.c_str());
            status = 1;
        } else if (analyse(p, stopFlag, err) == LoopEnd::failed) {
            status = 1;
        }
    }
    disconnectPulse(p.capture);
    closeMpris(p.mpris);
    detachPeer(block);
    closeSoundSync(p.sync);
    return status;
}

int listSoundSourcesCommand(std::FILE* out, std::FILE* err) {
    PulseCapture capture;
    std::string error;
    std::vector<SoundSourceInfo> sources;
    std::string defaultMonitor;
    if (const Result connected = connectPulse(capture, kConnectTimeoutMs); !connected) {
        std::fprintf(err, "sonodeck: %s\n", connected.reason.c_str());
        return 1;
    }
    if (!listSoundSources(capture, sources, defaultMonitor, error)) {
        std::fprintf(err, "sonodeck: %s\n", error.c_str());
        return 1;
    }
    for (const SoundSourceInfo& s : sources) {
        std::fprintf(out, "%s\t%s%s\n", s.name.c_str(), s.description.c_str(),
                     s.name == defaultMonitor ? " (default output's monitor)" : "");
    }
    disconnectPulse(capture);
    return 0;
}

int installSoundPeerCommand(const PeerOptions& options, std::FILE* out, std::FILE* err) {
    // /nodefmed and /nodefcd asked the original not to take over media and CD playback; this
    // peer never does, so there is nothing to leave out.
    Registry reg;
    std::string error;
    if (const Result opened = openDefaultRegistry(reg); !opened) {
        std::fprintf(err, "sonodeck: %s\n", opened.reason.c_str());
        return 1;
    }
    const bool ok = installSoundPeer(reg, options.targetFolder, error);
    closeRegistry(reg);
    if (!ok) {
        std::fprintf(err, "sonodeck: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "sonodeck: installed in \"%s\"\n", options.targetFolder.c_str());
    return 0;
}

}  // namespace vivix
