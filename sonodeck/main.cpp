// sonodeck: the sound peer. Captures what the desktop plays and publishes its levels, bands and
// track in the shared sound block.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "sonodeck/block_writer.h"
#include "sonodeck/peer.h"
#include "sonodeck/peer_options.h"

namespace {

// Set by SIGTERM and SIGINT; the run loop polls it. A signal handler can reach nothing else.
volatile std::sig_atomic_t gStopRequested = 0;

void onStopSignal(int) {
    gStopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    vivix::PeerOptions options;
    std::string error;
    if (!vivix::parsePeerOptions(args, options, error)) {
        std::fprintf(stderr, "sonodeck: %s\n%s", error.c_str(), vivix::peerUsage());
        return 1;
    }
    switch (options.command) {
        case vivix::PeerCommand::help:
            std::fputs(vivix::peerUsage(), stdout);
            return 0;
        case vivix::PeerCommand::version:
            std::printf("sonodeck %u.%u\n", unsigned(vivix::kSonoDeckVersionMajor),
                        unsigned(vivix::kSonoDeckVersionMinor));
            return 0;
        case vivix::PeerCommand::listSources:
            return vivix::listSoundSourcesCommand(stdout, stderr);
        case vivix::PeerCommand::install:
            return vivix::installSoundPeerCommand(options, stdout, stderr);
        case vivix::PeerCommand::run:
            break;
    }
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    return vivix::runSoundPeer(options, &gStopRequested, stderr);
}
