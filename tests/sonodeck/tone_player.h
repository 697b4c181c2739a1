// A test and benchmark helper: plays a sine tone (or silence) into a sound server's sink through
// libpulse, and tells when a switched-on tone actually starts to sound.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace vivix::sonotest {

// Call start(), flip toneOn, read toneStartNs, then stop(). libpulse calls onWrite on its own
// thread, so the two fields used while playing from both sides are atomic, while hz and amplitude
// are set before that thread exists.
struct TonePlayer {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    uint32_t rate = 48000;
    double hz = 1000.0;
    float amplitude = 0.5f;
    uint32_t latencyMs = 10;  // the playback buffer asked of the server (a player's latency)
    // Radians, kept between chunks so that the wave has no jump where they meet.
    double phase = 0.0;
    std::atomic<bool> toneOn{false};
    bool wasOn = false;
    // Steady-clock nanoseconds at which the last switch-on became audible at the sink.
    std::atomic<int64_t> toneStartNs{0};

    TonePlayer() = default;
    // The callback holds a pointer to this object and stop() releases its handles, so a copy would
    // release them twice.
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;
    ~TonePlayer() { stop(); }

    static int64_t nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static void onWrite(pa_stream* s, size_t bytes, void* userdata) {
        auto* t = static_cast<TonePlayer*>(userdata);
        // A frame is two floats, 8 bytes: 3840 bytes make 480 frames, or 10 ms at 48000 Hz.
        const size_t frames = bytes / (2 * sizeof(float));
        std::vector<float> buf(frames * 2);
        const bool on = t->toneOn.load();
        if (on && !t->wasOn) {
            // Everything queued before this chunk plays first.
            pa_usec_t latency = 0;
            int negative = 0;
            // Without timing data yet, or with a negative latency, the start time falls back to
            // now.
            if (pa_stream_get_latency(s, &latency, &negative) < 0 || negative) {
                latency = 0;
            }
            // Latency is in microseconds: 10000 becomes 10000000 ns.
            t->toneStartNs = nowNs() + int64_t(latency) * 1000;
        }
        // Updated for silent chunks too, so that switching off and on again sets a new start time.
        t->wasOn = on;
        for (size_t i = 0; i < frames; ++i) {
            float v = 0.0f;
            if (on) {
                v = t->amplitude * float(std::sin(t->phase));
                // At 1000 Hz and a rate of 48000 this is 1/48 of a turn per frame.
                t->phase += 2.0 * std::numbers::pi * t->hz / t->rate;
                if (t->phase > 2.0 * std::numbers::pi) {
                    t->phase -= 2.0 * std::numbers::pi;
                }
            }
            buf[2 * i] = v;
            buf[2 * i + 1] = v;
        }
        // With no free callback libpulse copies the data, so the local buffer may go away on
        // return.
        pa_stream_write(s, buf.data(), frames * 2 * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }

    // Connects and starts playing into sink (null: the default sink). False when no server or
    // sink answers within two seconds.
    bool start(const char* sink, double toneHz, float toneAmplitude, std::string& error) {
        hz = toneHz;
        amplitude = toneAmplitude;
        loop = pa_threaded_mainloop_new();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "vivix tone");
        // Without autospawn a missing server is an error instead of being launched. A false return
        // leaves the handles for stop() to release.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            error = "no sound server";
            return false;
        }
        pa_threaded_mainloop_start(loop);
        if (!waitFor([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; },
                     [&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); })) {
            error = "no sound server";
            return false;
        }
        // The loop thread is running now, so stream calls need its lock.
        pa_threaded_mainloop_lock(loop);
        pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, rate, 2};
        stream = pa_stream_new(context, "tone", &sampleFormat, nullptr);
        pa_stream_set_write_callback(stream, onWrite, this);
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        // For 10 ms this is 3840 bytes; the fields set to -1 leave the choice to the server.
        attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(latencyMs) * 1000, &sampleFormat));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(pa_usec_to_bytes(2000, &sampleFormat));
        attr.fragsize = uint32_t(-1);
        // The timing flags keep the latency that onWrite asks for up to date between server
        // reports.
        const int r = pa_stream_connect_playback(
            stream, sink, &attr,
            static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                           PA_STREAM_AUTO_TIMING_UPDATE),
            nullptr, nullptr);
        pa_threaded_mainloop_unlock(loop);
        // The lock is released first, because the loop thread needs it to bring the stream to
        // ready.
        if (r < 0 || !waitFor([&] { return pa_stream_get_state(stream) == PA_STREAM_READY; },
                              [&] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)); })) {
            error = std::string("cannot play into sink ") + (sink != nullptr ? sink : "(default)");
            return false;
        }
        return true;
    }

    // Polls up to 1000 times, 2 ms apart, so one call gives up after about two seconds. Both
    // conditions run under the lock, and success wins if both hold.
    template <typename Ok, typename Bad>
    bool waitFor(Ok ok, Bad bad) {
        for (int i = 0; i < 1000; ++i) {
            pa_threaded_mainloop_lock(loop);
            const bool good = ok();
            const bool failed = bad();
            pa_threaded_mainloop_unlock(loop);
            if (good) {
                return true;
            }
            if (failed) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Works after a start() that failed halfway and may be called twice, since released handles
    // become null.
    void stop() {
        if (loop == nullptr) {
            return;
        }
        pa_threaded_mainloop_lock(loop);
        if (stream != nullptr) {
            // Cleared first so that no further write request reaches this object.
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context != nullptr) {
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(loop);
        // Must be called without the lock, since it waits for the loop thread, which needs the
        // lock to finish.
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
};

}  // namespace vivix::sonotest
