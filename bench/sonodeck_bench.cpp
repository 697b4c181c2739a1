// The sound peer: the analysis of one 10 ms hop, and the running sonodeck against a PulseAudio
// server with the null sink "vivix_null" (as tools/test starts it): its share of one core while
// it analyses a tone, and the delay from a tone's start at the sink to the block showing it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/sound_sync.h"
#include "platform/process.h"
#include "sonodeck/band_analyzer.h"
#include "tests/sonodeck/tone_player.h"

namespace vivix {
namespace {

using sonotest::TonePlayer;

void BM_SonoDeckAnalyzeHop(benchmark::State& state) {
    const uint32_t rate = uint32_t(state.range(0));
    BandAnalyzer a;
    if (!initBandAnalyzer(a, rate)) {
        state.SkipWithError("analyser set-up failed");
        return;
    }
    std::vector<float> hop(size_t(a.hopSize) * 2);
    uint32_t seed = 1;
    for (float& s : hop) {
        seed = seed * 1664525u + 1013904223u;
        s = float(int32_t(seed)) / 4294967296.0f;
    }
    float sink = 0.0f;
    for (auto _ : state) {
        feedStereo(a, hop.data(), size_t(a.hopSize), 1.0f,
                   [&](const AnalyzedFrame& f) { sink += f.frame.bandsA[4]; });
    }
    benchmark::DoNotOptimize(sink);
    state.SetLabel(std::to_string(a.windowSize) + "-point window");
}
BENCHMARK(BM_SonoDeckAnalyzeHop)->Arg(44100)->Arg(48000);

std::string peerPath() {
    const char* dir = std::getenv("VIVIX_BINARY_DIR");
    return std::string(dir != nullptr ? dir : VIVIX_BINARY_DIR) + "/sonodeck";
}

// utime + stime of a process, in clock ticks.
long cpuTicks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0;
    long stime = 0;
    // Fields after the name start at 3 (state); utime and stime are 14 and 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) {
            utime = std::stol(f);
        } else if (i == 15) {
            stime = std::stol(f);
        }
    }
    return utime + stime;
}

// A running peer on the null sink's monitor with its own block, and a tone player into the sink.
struct PeerRig {
    std::string mapping = "VivixSonoBench-" + std::to_string(getpid());
    std::string event = "VivixSonoBenchEvent-" + std::to_string(getpid());
    SoundSync sync;
    TonePlayer tone;
    ProcessHandle peer;
    std::string error;

    bool start(uint32_t playerLatencyMs = 10, uint32_t fragmentMs = 0) {
        tone.latencyMs = playerLatencyMs;
        if (!tone.start("vivix_null", 1000.0, 0.5f, error)) {
            error = "no PulseAudio server with the sink vivix_null (" + error + ")";
            return false;
        }
        if (!openSoundSyncNamed(sync, mapping.c_str(), event.c_str())) {
            error = "could not open the block";
            return false;
        }
        std::vector<std::string> args = {"/PPLAY",        "--source",     "vivix_null.monitor",
                                         "--no-register", "--block-name", mapping,
                                         "--event-name",  event};
        if (fragmentMs != 0) {
            args.insert(args.end(), {"--fragment-ms", std::to_string(fragmentMs)});
        }
        if (!startProgram(peerPath(), args, peer)) {
            error = "could not start " + peerPath();
            return false;
        }
        // Running, and past the null sink's first long block of silence.
        tone.toneOn = true;
        for (int i = 0; i < 800; ++i) {
            if (sync.block->bandsA[4].get() > 0.5f) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        error = "the peer never showed the tone";
        return false;
    }
    ~PeerRig() {
        if (sync.block != nullptr && peer.pid > 0) {
            sync.block->peerQuitRequest = 1;
            if (!waitProcess(peer, 3000)) {
                terminateProcess(peer, 1000);
            }
        }
        closeSoundSync(sync);
        removeSharedEvent(event.c_str());
        removeSharedMapping(mapping.c_str());
    }
};

// Arguments: the tone player's own buffer and the peer's capture fragment (0: its default), in
// ms. The server renders the sink, and so hands the peer its monitor, in pieces set by the
// shortest latency any of them asks for.
void BM_SonoDeckPeerCpuShare(benchmark::State& state) {
    PeerRig rig;
    if (!rig.start(uint32_t(state.range(0)), uint32_t(state.range(1)))) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    const double seconds = 10.0;
    double share = 0.0;
    for (auto _ : state) {
        const long t0 = cpuTicks(rig.peer.pid);
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const long t1 = cpuTicks(rig.peer.pid);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        share = double(t1 - t0) / double(sysconf(_SC_CLK_TCK)) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_core"] = share * 100.0;
}
BENCHMARK(BM_SonoDeckPeerCpuShare)
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({50, 5})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Arguments: the tone player's buffer and the peer's capture fragment (0: its default), in ms.
void BM_SonoDeckToneDelay(benchmark::State& state) {
    PeerRig rig;
    if (!rig.start(uint32_t(state.range(0)), uint32_t(state.range(1)))) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    std::vector<double> delays;
    for (auto _ : state) {
        // Silence until the block shows it, then the tone; the delay runs from the moment the
        // tone's first sample plays at the sink to the first frame whose 1 kHz band shows it.
        rig.tone.toneOn = false;
        while (rig.sync.block->bandsA[4].get() > 0.05f) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rig.tone.toneStartNs = 0;
        rig.tone.toneOn = true;
        int64_t seen = 0;
        for (int i = 0; i < 200000 && seen == 0; ++i) {
            if (rig.sync.block->bandsA[4].get() > 0.5f) {
                seen = TonePlayer::nowNs();
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        const int64_t start = rig.tone.toneStartNs.load();
        if (seen == 0 || start == 0) {
            state.SkipWithError("the tone never showed");
            return;
        }
        const double ms = double(seen - start) / 1e6;
        delays.push_back(ms);
        state.SetIterationTime(std::max(ms, 0.0) / 1000.0);
    }
    std::sort(delays.begin(), delays.end());
    double sum = 0.0;
    for (double d : delays) {
        sum += d;
    }
    state.counters["delay_ms_mean"] = sum / double(delays.size());
    state.counters["delay_ms_median"] = delays[delays.size() / 2];
    state.counters["delay_ms_max"] = delays.back();
}
BENCHMARK(BM_SonoDeckToneDelay)
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({50, 5})
    ->Args({50, 20})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vivix
