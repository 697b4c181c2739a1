/*
 * Connects to a PulseAudio server, looks up sources and records one of them as stereo float
 * samples. PulseAudio's own loop thread runs the callbacks, which fill query results, hand samples
 * to onSamples and keep the capture state current. The calling thread issues requests under the
 * loop lock and polls for their outcome, releasing the lock between looks. The order is connect,
 * find a source, start the stream, then watch the state; disconnecting releases everything and may
 * be repeated.
 */
#include "sonodeck/pulse_capture.h"

#include <chrono>
#include <thread>

namespace vivix {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Holds the loop lock for a scope.
struct LoopLock {
    pa_threaded_mainloop* loop;
    explicit LoopLock(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop); }
    // A copy would unlock the loop a second time.
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;
};

// Waits, with the loop lock held on entry and exit, until done() or the deadline; the lock is
// let go between looks so the loop thread can run the callbacks.
template <typename Done>
bool waitLocked(PulseCapture& c, int timeoutMs, Done done) {
    // A steady clock keeps the timeout right when the wall clock is changed. done() is tested
    // before the deadline, so even a timeout of 0 looks once, and a result that arrives during the
    // last sleep still counts. Never call this from a callback: the loop thread would be waiting
    // for itself.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (SteadyClock::now() >= deadline) {
            return false;
        }
        pa_threaded_mainloop_unlock(c.loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pa_threaded_mainloop_lock(c.loop);
    }
    return true;
}

// Runs one operation to its end (lock held); cancels it on timeout so its callback never runs
// against a gone caller.
bool finishOperation(PulseCapture& c, pa_operation* op, int timeoutMs) {
    // PulseAudio returns a null operation when it could not issue the request, so there is nothing
    // to wait for or release.
    if (op == nullptr) {
        return false;
    }
    // Losing the context also ends the wait, since no answer can come any more. The final test
    // then turns that early end into false.
    const bool done = waitLocked(c, timeoutMs, [&] {
        return pa_operation_get_state(op) != PA_OPERATION_RUNNING ||
               pa_context_get_state(c.context) != PA_CONTEXT_READY;
    });
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        pa_operation_cancel(op);
    }
    pa_operation_unref(op);
    return done && pa_context_get_state(c.context) == PA_CONTEXT_READY;
}

std::string serverError(PulseCapture& c) {
    return pa_strerror(c.context != nullptr ? pa_context_errno(c.context) : PA_ERR_UNKNOWN);
}

// Runs on the loop thread. The closing test keeps an intended disconnect from being reported as a
// lost server.
void contextStateChanged(pa_context* ctx, void* userdata) {
    auto* c = static_cast<PulseCapture*>(userdata);
    const pa_context_state_t s = pa_context_get_state(ctx);
    if ((s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED) && !c->closing) {
        c->state = int(CaptureState::serverLost);
    }
}

// Runs on the loop thread and, once capture has started, is how the state learns that the stream
// has ended.
void streamStateChanged(pa_stream* s, void* userdata) {
    auto* c = static_cast<PulseCapture*>(userdata);
    const pa_stream_state_t st = pa_stream_get_state(s);
    if (c->closing) {
        return;
    }
    if (st == PA_STREAM_READY) {
        c->state = int(CaptureState::running);
    } else if (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) {
        // The context leaves READY before its streams fail, so a ready context here means only
        // the source went.
        c->state =
            int(pa_context_get_state(c->context) == PA_CONTEXT_READY ? CaptureState::sourceLost
                                                                     : CaptureState::serverLost);
    }
}

void streamReadable(pa_stream* s, size_t /*bytes*/, void* userdata) {
    auto* c = static_cast<PulseCapture*>(userdata);
    while (pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        // Zero bytes means the buffer is empty, and then there is no fragment to drop, so the loop
        // must leave before pa_stream_drop.
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        // A hole (data null) carries no samples; skip it.
        if (data != nullptr && c->onSamples) {
            // The second argument counts stereo frames, not floats: one frame is 2 x 4 = 8 bytes,
            // so 3840 bytes give 480 frames. The call runs on the loop thread with its lock held,
            // so slow work here delays all other callbacks. The data pointer is valid only until
            // the drop below.
            c->onSamples(static_cast<const float*>(data), bytes / (2 * sizeof(float)));
        }
        // Holes must be dropped too, or the next peek would return the same one again.
        pa_stream_drop(s);
    }
}

struct SourceListQuery {
    std::vector<SoundSourceInfo>* out = nullptr;
};

SoundSourceInfo infoOf(const pa_source_info* i) {
    SoundSourceInfo s;
    s.name = i->name != nullptr ? i->name : "";
    s.description = i->description != nullptr ? i->description : "";
    s.sampleRate = i->sample_spec.rate;
    // A source that is not a monitor, such as a microphone, has PA_INVALID_INDEX here.
    s.isMonitor = i->monitor_of_sink != PA_INVALID_INDEX;
    return s;
}

// Called once for each source with eol 0, then a last time with eol nonzero and no source.
void sourceListed(pa_context*, const pa_source_info* i, int eol, void* userdata) {
    if (eol == 0 && i != nullptr) {
        static_cast<SourceListQuery*>(userdata)->out->push_back(infoOf(i));
    }
}

// Lives on the caller's stack while a request runs, which is why finishOperation must finish or
// cancel the request before returning. Used first for the default sink's name, then for its
// monitor's.
struct NameQuery {
    std::string name;
    bool found = false;
};

void serverInfoReceived(pa_context*, const pa_server_info* i, void* userdata) {
    auto* q = static_cast<NameQuery*>(userdata);
    if (i != nullptr && i->default_sink_name != nullptr) {
        q->name = i->default_sink_name;
        q->found = true;
    }
}

void sinkInfoReceived(pa_context*, const pa_sink_info* i, int eol, void* userdata) {
    auto* q = static_cast<NameQuery*>(userdata);
    if (eol == 0 && i != nullptr && i->monitor_source_name != nullptr) {
        q->name = i->monitor_source_name;
        q->found = true;
    }
}

struct SourceQuery {
    SoundSourceInfo info;
    bool found = false;
};

void sourceInfoReceived(pa_context*, const pa_source_info* i, int eol, void* userdata) {
    auto* q = static_cast<SourceQuery*>(userdata);
    if (eol == 0 && i != nullptr) {
        q->info = infoOf(i);
        q->found = true;
    }
}

// The default sink's monitor (lock held); "" when there is none.
std::string defaultMonitorLocked(PulseCapture& c) {
    // Takes two requests, because the server information names only the default sink and the
    // sink's own record names the monitor. Each may wait 2 seconds, so the whole can take about 4.
    NameQuery sink;
    if (!finishOperation(c, pa_context_get_server_info(c.context, serverInfoReceived, &sink),
                         2000) ||
        !sink.found || sink.name.empty()) {
        return {};
    }
    NameQuery monitor;
    if (!finishOperation(c,
                         pa_context_get_sink_info_by_name(c.context, sink.name.c_str(),
                                                          sinkInfoReceived, &monitor),
                         2000) ||
        !monitor.found) {
        return {};
    }
    return monitor.name;
}

}  // namespace

PulseCapture::~PulseCapture() {
    disconnectPulse(*this);
}

// The callbacks keep the address of c, so the object must not move until disconnectPulse has run.
// Each failure path releases what was built so far.
Result connectPulse(PulseCapture& c, int timeoutMs) {
    disconnectPulse(c);
    c.loop = pa_threaded_mainloop_new();
    if (c.loop == nullptr) {
        return failed(FailureKind::other, "could not create the sound server connection");
    }
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "SonoDeck");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "sonodeck");
    c.context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(c.loop), "SonoDeck", props);
    // The context has its own copy of the properties, so this one can go at once.
    pa_proplist_free(props);
    if (c.context == nullptr) {
        disconnectPulse(c);
        return failed(FailureKind::other, "could not create the sound server connection");
    }
    c.closing = false;
    c.state = int(CaptureState::idle);
    pa_context_set_state_callback(c.context, contextStateChanged, &c);
    // With NOAUTOSPAWN a missing server is reported as a failure instead of being started. The
    // loop thread does not run yet, so no lock is needed up to here.
    if (pa_context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The message is built before disconnecting, because serverError reads the code from the
        // context that disconnectPulse releases.
        Result none = failed(FailureKind::unavailable, "no sound server: " + serverError(c));
        disconnectPulse(c);
        return none;
    }
    if (pa_threaded_mainloop_start(c.loop) < 0) {
        disconnectPulse(c);
        return failed(FailureKind::other, "could not start the sound server connection");
    }
    bool ready = false;
    std::string why;
    {
        LoopLock lock(c.loop);
        waitLocked(c, timeoutMs, [&] {
            const pa_context_state_t s = pa_context_get_state(c.context);
            // A failed or terminated context ends the wait at once instead of using up the
            // timeout.
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        ready = pa_context_get_state(c.context) == PA_CONTEXT_READY;
        if (!ready) {
            why = "no sound server: " + serverError(c);
        }
    }
    if (!ready) {
        // This must stay outside the lock's scope: stopping the loop waits for its thread, which
        // could not finish while the caller held the lock.
        disconnectPulse(c);
        return failed(FailureKind::unavailable, why);
    }
    c.state = int(CaptureState::idle);
    return succeeded();
}

bool listSoundSources(PulseCapture& c, std::vector<SoundSourceInfo>& sources,
                      std::string& defaultMonitor, std::string& error) {
    sources.clear();
    defaultMonitor.clear();
    if (c.context == nullptr) {
        error = "not connected to a sound server";
        return false;
    }
    LoopLock lock(c.loop);
    SourceListQuery q{&sources};
    // On failure sources may already hold the entries that arrived before the timeout.
    if (!finishOperation(c, pa_context_get_source_info_list(c.context, sourceListed, &q), 3000)) {
        error = "the sound server did not list its sources: " + serverError(c);
        return false;
    }
    // Having no default monitor is not an error here; the string is just left empty.
    defaultMonitor = defaultMonitorLocked(c);
    return true;
}

bool findSoundSource(PulseCapture& c, const std::string& name, SoundSourceInfo& out,
                     std::string& error) {
    // The test comes before the lock because without a connection there is no loop to lock.
    if (c.context == nullptr) {
        error = "not connected to a sound server";
        return false;
    }
    LoopLock lock(c.loop);
    // An empty name selects the default output's monitor, looked up anew on each call, so it
    // follows a change of default output only when called again.
    std::string wanted = name;
    if (wanted.empty()) {
        wanted = defaultMonitorLocked(c);
        if (wanted.empty()) {
            error = "the sound server has no default output to capture";
            return false;
        }
    }
    SourceQuery q;
    if (!finishOperation(
            c,
            pa_context_get_source_info_by_name(c.context, wanted.c_str(), sourceInfoReceived, &q),
            2000) ||
        !q.found) {
        error = "no sound source named \"" + wanted + "\"";
        return false;
    }
    out = q.info;
    return true;
}

// Needs a connected c, and source is normally what findSoundSource returned. The stream belongs to
// c and is released by disconnectPulse, also after a failure here.
bool startCaptureStream(PulseCapture& c, const SoundSourceInfo& source, bool pinned, int timeoutMs,
                        std::string& error) {
    if (c.context == nullptr) {
        error = "not connected to a sound server";
        return false;
    }
    LoopLock lock(c.loop);
    // Only 44100 and 48000 are used; the server resamples other sources, so a 96000 Hz source
    // arrives at 48000. Consumers must take the rate from c.sampleRate, not from the source.
    c.sampleRate = source.sampleRate == 44100 ? 44100 : 48000;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    sampleFormat.rate = c.sampleRate;
    sampleFormat.channels = 2;
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    c.stream = pa_stream_new(c.context, "SonoDeck analysis", &sampleFormat, &map);
    if (c.stream == nullptr) {
        error = "could not open a capture stream: " + serverError(c);
        return false;
    }
    c.source = source;
    pa_stream_set_state_callback(c.stream, streamStateChanged, &c);
    pa_stream_set_read_callback(c.stream, streamReadable, &c);
    // Small fragments keep the delay from the sound to the block short; the server may round.
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // The fragment is given in bytes: 10 ms at 48000 Hz is 480 frames of 8 bytes, or 3840; at
    // 44100 Hz it is 441 frames, or 3528. The fields set to -1 leave the choice to the server.
    attr.fragsize = uint32_t(pa_usec_to_bytes(pa_usec_t(c.fragmentMs) * 1000, &sampleFormat));
    // Asks the server to adjust the source's own latency to the fragment size; otherwise it could
    // deliver in larger, later pieces.
    int flags = PA_STREAM_ADJUST_LATENCY;
    if (pinned) {
        // Keeps the server from moving the stream to another source.
        flags |= PA_STREAM_DONT_MOVE;
    }
    if (pa_stream_connect_record(c.stream, source.name.c_str(), &attr,
                                 static_cast<pa_stream_flags_t>(flags)) < 0) {
        error = "could not capture \"" + source.name + "\": " + serverError(c);
        return false;
    }
    waitLocked(c, timeoutMs, [&] {
        const pa_stream_state_t s = pa_stream_get_state(c.stream);
        return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
    });
    if (pa_stream_get_state(c.stream) != PA_STREAM_READY) {
        error = "could not capture \"" + source.name + "\": " + serverError(c);
        return false;
    }
    // The lock is held from the check above to this store, so the loop thread cannot report a loss
    // in between and have it overwritten.
    c.state = int(CaptureState::running);
    return true;
}

// Reads the state without the loop lock, so it can be polled while callbacks run.
CaptureState captureState(const PulseCapture& c) {
    return CaptureState(c.state.load());
}

// Must not be called from a callback or with the loop lock held, since it stops the loop thread
// and waits for it. With nothing open it only sets the state to idle.
void disconnectPulse(PulseCapture& c) {
    if (c.loop != nullptr) {
        {
            LoopLock lock(c.loop);
            c.closing = true;
            if (c.stream != nullptr) {
                // Callbacks run under the lock, so none is halfway through now. Clearing them
                // before disconnecting means none is called for the teardown itself, and c may be
                // destroyed afterwards.
                pa_stream_set_read_callback(c.stream, nullptr, nullptr);
                pa_stream_set_state_callback(c.stream, nullptr, nullptr);
                pa_stream_disconnect(c.stream);
                pa_stream_unref(c.stream);
                c.stream = nullptr;
            }
            if (c.context != nullptr) {
                pa_context_set_state_callback(c.context, nullptr, nullptr);
                pa_context_disconnect(c.context);
                pa_context_unref(c.context);
                c.context = nullptr;
            }
        }
        // The lock was released by the end of the scope above, and the loop is freed last because
        // the stream and context depend on it.
        pa_threaded_mainloop_stop(c.loop);
        pa_threaded_mainloop_free(c.loop);
        c.loop = nullptr;
    } else if (c.context != nullptr) {
        pa_context_unref(c.context);
        c.context = nullptr;
    }
    c.state = int(CaptureState::idle);
}

}  // namespace vivix
