/*
 * Turns the argument list into one command and its settings, and holds the help text. A single
 * pass from left to right stores values and switches but only notes which commands were asked for.
 * The command is chosen after the loop, so the order of the arguments does not decide it. A bad
 * argument ends the pass at once with a message, even beside --help.
 */
#include "sonodeck/peer_options.h"

#include <cstdlib>

#include "platform/ascii.h"

namespace vivix {

namespace {

bool is(const std::string& arg, const char* name) {
    return sameAsciiNoCase(arg, name);
}

}  // namespace

// out is reset first, so nothing survives from an earlier call; on false it may hold the options
// read before the error. A repeated option keeps its last value.
bool parsePeerOptions(const std::vector<std::string>& args, PeerOptions& out, std::string& error) {
    out = PeerOptions{};
    bool install = false;
    bool list = false;
    bool help = false;
    bool version = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options that take a value, as "--opt VALUE" or "--opt=VALUE".
        auto value = [&](const char* name, std::string& into) {
            // Gives 1 when a value was stored, 0 when the argument is another option, and -1 with
            // error set when the value is missing.
            const std::string n = name;
            if (is(a, name)) {
                if (i + 1 >= args.size()) {
                    error = n + " needs a value";
                    return -1;
                }
                // Takes the next argument whatever it looks like: "--source --help" stores
                // "--help" as the name. Advancing i keeps the loop from reading the value again as
                // an option.
                into = args[++i];
                return 1;
            }
            // The size test keeps a[n.size()] in range and asks for a character after "=":
            // "--source=x" gives "x", while "--source=" matches nothing and ends as an unknown
            // argument.
            if (a.size() > n.size() + 1 && a[n.size()] == '=' && startsWithAsciiNoCase(a, n)) {
                into = a.substr(n.size() + 1);
                return 1;
            }
            return 0;
        };
        int r = 0;
        std::string fragment;
        if ((r = value("--fragment-ms", fragment)) != 0) {
            if (r < 0) {
                return false;
            }
            char* end = nullptr;
            const long ms = std::strtol(fragment.c_str(), &end, 10);
            // strtol stops at the first character it cannot use, so "10ms" leaves end at "m" and
            // is refused. A number too large for long is clamped and fails the range test.
            if (fragment.empty() || *end != '\0' || ms < 2 || ms > 100) {
                error = "--fragment-ms needs a number of milliseconds from 2 to 100";
                return false;
            }
            out.fragmentMs = uint32_t(ms);
        } else if ((r = value("--source", out.source)) != 0 ||
                   (r = value("/target", out.targetFolder)) != 0 ||
                   (r = value("--block-name", out.mappingName)) != 0 ||
                   (r = value("--event-name", out.eventName)) != 0) {
            if (r < 0) {
                return false;
            }
        } else if (is(a, "/PPLAY")) {
            out.playNow = true;
        } else if (is(a, "--list-sources")) {
            list = true;
        } else if (is(a, "/install")) {
            install = true;
        } else if (is(a, "/nodefmed")) {
            out.noDefaultMedia = true;
        } else if (is(a, "/nodefcd")) {
            out.noDefaultCd = true;
        } else if (is(a, "--no-register")) {
            out.registerPeer = false;
        } else if (is(a, "--help") || is(a, "-h") || is(a, "/?")) {
            help = true;
        } else if (is(a, "--version")) {
            version = true;
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    // An empty name can come from a separate empty argument. The check precedes the choice of
    // command, so it also fails a --help run.
    if (out.mappingName.empty() || out.eventName.empty()) {
        error = "the shared block and event need names";
        return false;
    }
    // Help wins over version, then install, then the list. With none of them the command stays run
    // from the reset above.
    if (help) {
        out.command = PeerCommand::help;
    } else if (version) {
        out.command = PeerCommand::version;
    } else if (install) {
        if (out.targetFolder.empty()) {
            error = "/install needs /target \"DIR\"";
            return false;
        }
        out.command = PeerCommand::install;
    } else if (list) {
        out.command = PeerCommand::listSources;
    } else if (!out.targetFolder.empty()) {
        error = "/target is only used with /install";
        return false;
    }
    return true;
}

const char* peerUsage() {
    return "Usage: sonodeck [/PPLAY] [--source NAME]\n"
           "       sonodeck --list-sources\n"
           "       sonodeck /install [/nodefmed] [/nodefcd] /target \"DIR\"\n"
           "\n"
           "Captures what the desktop plays (the monitor of the default output, or the source\n"
           "NAME), analyses it every 10 ms and publishes levels, bands and the media player's\n"
           "track in the shared sound block for the Vivix screen saver.\n"
           "\n"
           "  /PPLAY          analyse at once (otherwise when a saver or the configuration\n"
           "                  program attaches to the block)\n"
           "  --source NAME   capture the sound source NAME\n"
           "  --list-sources  list the sound server's sources and exit\n"
           "  /install        copy the program to DIR and register it; /nodefmed and /nodefcd\n"
           "                  are accepted (the peer never takes over media or CD playback)\n"
           "  --fragment-ms N capture in fragments of N ms (2 .. 100; default 10): smaller\n"
           "                  follows the sound sooner, larger wakes less often\n"
           "  --no-register   leave the registry alone\n"
           "  --version       print the version\n"
           "  --block-name N, --event-name N\n"
           "                  use other names for the shared block and its event\n"
           "\n"
           "The peer ends when the saver sets its quit request, on SIGTERM or SIGINT.\n";
}

}  // namespace vivix
