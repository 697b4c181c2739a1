/*
 * Turns the program's arguments into one CommandLine record, without acting on them. splitSwitch
 * breaks the first word into a lower-case switch name and an argument glued to it, and
 * parseCommandLine then picks the branch for that name, which checks the number of words and fills
 * the fields its mode uses. Wrong input comes back as an Error record built by fail, not as an
 * exception. parseWindowId is shared by the switches that take a window id and by
 * rootTargetWindow, which reads the id from a string its caller supplies.
 */
#include "platform/window/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/ascii.h"

namespace vivix {

namespace {

// Splits "/P1234", "-p:1234", "--render" into the switch name ("p", "render") and what is glued to
// it ("1234"). Returns false when the word is no switch at all.
bool splitSwitch(const std::string& word, std::string& name, std::string& glued) {
    size_t i = 0;
    // The double dash is tested first; otherwise "--render" would match the single dash and keep a
    // dash in its name.
    if (word.rfind("--", 0) == 0)
        i = 2;
    else if (!word.empty() && (word[0] == '/' || word[0] == '-'))
        i = 1;
    else
        return false;
    std::string rest = asciiLowered(word.substr(i));
    // A bare "/", "-" or "--" has no name and counts as no switch.
    if (rest.empty())
        return false;
    // Single-letter switches of the classic modes may carry their argument glued on.
    if (rest.size() > 1 && std::string("scpla").find(rest[0]) != std::string::npos &&
        (rest[1] == ':' || std::isdigit(static_cast<unsigned char>(rest[1])))) {
        // A letter from the set splits off just before a colon or a digit, so "/list-kinds" and
        // "/password" stay whole names.
        name = rest.substr(0, 1);
        // Skips the colon if there is one: "p:1234" and "p1234" both give "1234". "/p:" gives an
        // empty string, which the callers treat as no glued argument. The text is already lower
        // case, so a glued "0X1F" arrives as "0x1f".
        glued = rest.substr(rest[1] == ':' ? 2 : 1);
        return true;
    }
    name = rest;
    glued.clear();
    return true;
}

CommandLine fail(std::string why) {
    CommandLine c;
    c.mode = CommandMode::Error;
    c.error = std::move(why);
    return c;
}

}  // namespace

bool parseWindowId(const std::string& text, uint64_t& id, bool* isHex) {
    // strtoull itself would accept leading spaces and a sign, and would turn "-1" into a huge
    // number, so these are turned away first.
    if (text.empty() || text[0] == '-' || text[0] == '+' ||
        std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    // The base is chosen here instead of by strtoull, which would read a leading 0 as octal; "010"
    // is ten. A bare "0x" is too short for hex and fails as decimal, because parsing stops at the
    // x.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // otherwise look like a failure here.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
    // Parsing has to reach the end of the text, so "12ab" fails. Zero is refused, which leaves 0
    // free to mean no window in windowId and in rootTargetWindow.
    if (errno != 0 || end == text.c_str() || *end != '\0' || v == 0)
        return false;
    // The outputs are written after all checks have passed; on failure id and isHex keep the
    // caller's values.
    id = v;
    if (isHex != nullptr)
        *isHex = hex;
    return true;
}

uint64_t rootTargetWindow(const char* xscreensaverWindow, bool* hex) {
    uint64_t id = 0;
    // A null pointer, empty text and a malformed id all end in 0, and hex is then left as the
    // caller set it.
    if (xscreensaverWindow && parseWindowId(xscreensaverWindow, id, hex))
        return id;
    return 0;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    if (args.empty())
        return c;  // no arguments: the configuration program
    std::string name, glued;
    if (!splitSwitch(args[0], name, glued))
        return fail("unknown argument \"" + args[0] + "\"");
    // Copies the words from the given index to the end, for the tools that parse their own
    // arguments. The index must not exceed the number of words; 1 is fine here because args is not
    // empty.
    auto rest = [&](size_t from) {
        return std::vector<std::string>(args.begin() + std::ptrdiff_t(from), args.end());
    };
    // The id of /P, /L, -window-id: glued on, or the next word.
    auto takeId = [&](CommandMode mode, const char* what) {
        // next is the index of the first word not yet used. For "-window-id 0x2a" nothing is
        // glued, so word 1 is taken, next becomes 2 and the id is 42 with the hex flag set. For
        // "/p1234 5" the glued id is used, next stays 1 and "5" is reported as unexpected.
        std::string text = glued;
        size_t next = 1;
        if (text.empty() && args.size() > 1)
            text = args[next++];
        if (text.empty())
            return fail(std::string(what) + " needs a window id");
        if (args.size() > next)
            return fail("unexpected argument \"" + args[next] + "\"");
        CommandLine r;
        r.mode = mode;
        if (!parseWindowId(text, r.windowId, &r.windowIdHex))
            return fail("\"" + text + "\" is not a window id");
        return r;
    };
    // /C and /A may carry the id of the window that asked, glued on; it is kept but optional.
    auto takeOptionalParent = [&](CommandMode mode) {
        // Unlike takeId, this does not look at the next word for the id: "/c:1234" is accepted,
        // "/c 1234" is an error.
        if (args.size() > 1)
            return fail("unexpected argument \"" + args[1] + "\"");
        CommandLine r;
        r.mode = mode;
        // The hex flag is not asked for, so windowIdHex stays false in these modes even for a hex
        // id.
        if (!glued.empty() && !parseWindowId(glued, r.windowId))
            return fail("\"" + glued + "\" is not a window id");
        return r;
    };

    if (name == "s") {
        // A display file may follow (and a fourth word from the shell's association command);
        // the saver checks whether they name files.
        if (!glued.empty())
            return fail("unknown argument \"" + args[0] + "\"");
        // The switch and up to two words are allowed. Neither word is examined here, so a misspelt
        // file name still gives Run mode.
        if (args.size() > 3)
            return fail("unexpected argument \"" + args[3] + "\"");
        c.mode = CommandMode::Run;
        if (args.size() > 1)
            c.displayFile = args[1];
        if (args.size() > 2)
            c.extraWord = args[2];
        return c;
    }
    if (name == "c")
        return takeOptionalParent(CommandMode::Configure);
    if (name == "a")
        return takeOptionalParent(CommandMode::ChangePassword);
    if (name == "p")
        return takeId(CommandMode::Preview, "/P");
    if (name == "l")
        return takeId(CommandMode::Preview, "/L");
    if (name == "window-id")
        return takeId(CommandMode::WindowId, "-window-id");
    // These switches take no argument, so one check of the word count serves them all.
    if (name == "root" || name == "window" || name == "help" || name == "h" || name == "?" ||
        name == "version" || name == "list-kinds") {
        if (args.size() > 1)
            return fail("unexpected argument \"" + args[1] + "\"");
        // The chain names every switch but the help ones, so "help", "h" and "?" fall through to
        // Help. A name added to the condition above without its own arm here would show the help
        // too.
        c.mode = name == "root"         ? CommandMode::Root
                 : name == "window"     ? CommandMode::Window
                 : name == "version"    ? CommandMode::Version
                 : name == "list-kinds" ? CommandMode::ListKinds
                                        : CommandMode::Help;
        return c;
    }
    if (name == "list-controls") {
        if (args.size() < 2)
            return fail("--list-controls needs a module kind");
        if (args.size() > 2)
            return fail("unexpected argument \"" + args[2] + "\"");
        // Just the number of words is checked; whether the kind exists is left to the code that
        // uses passThrough.
        c.mode = CommandMode::ListControls;
        c.passThrough = rest(1);
        return c;
    }
    // Nothing after the switch is checked, not even that there is something; the words go on in
    // their order and original case.
    if (name == "render" || name == "registry") {
        c.mode = name == "render" ? CommandMode::Render : CommandMode::Registry;
        c.passThrough = rest(1);
        return c;
    }
    return fail("unknown switch \"" + args[0] + "\"");
}

// The text is written by hand, apart from the parser, so a switch added to or changed in
// parseCommandLine needs the same change here. The adjacent literals join into one string, so each
// line needs its own newline.
std::string usageText() {
    return "Usage: vivix [MODE]\n"
           "\n"
           "Screen-saver modes (switches ignore case; '-' may stand for '/'):\n"
           "  (no arguments)      open the configuration program\n"
           "  /S [FILE]           run the saver full screen until it is closed; with FILE, a\n"
           "                      display file, that display plays instead of the active one\n"
           "                      (a FILE that does not exist is reported and the active\n"
           "                      display plays)\n"
           "  /C[:ID]             open the configuration program\n"
           "  /P ID, /P<ID>       preview inside the window ID\n"
           "  /L ID               the same as /P\n"
           "  /A[:ID]             change the password (the desktop's locker does this here)\n"
           "\n"
           "XScreenSaver conventions:\n"
           "  -root               draw into $XSCREENSAVER_WINDOW when set, else full screen\n"
           "  -window-id ID       draw inside the window ID (decimal or 0x hex)\n"
           "  -window             run in an ordinary window\n"
           "  SIGTERM ends the saver.\n"
           "\n"
           "Tools:\n"
           "  --render DISPLAY|--kind NAME [--set \"Control Name=N\"]... [--path PATTERN]\n"
           "           [--size WxH] [--frames N] [--seed S] [--ms-per-frame M]\n"
           "           --out FILE.bmp|FILE.png\n"
           "                      play a saved display (a name or a .VVX file), or one\n"
           "                      instance of a built-in kind, headless on a virtual clock and\n"
           "                      write the last frame; the same arguments give the same file\n"
           "                      (--path: the instance's picture files, for Bitmap)\n"
           "  --list-kinds        list the module kinds --kind takes (any case)\n"
           "  --list-controls KIND\n"
           "                      list a kind's controls: names, ranges and defaults\n"
           "  --registry ...      print and edit the settings store\n"
           "  --version           print the version\n"
           "  --help              show this text\n";
}

}  // namespace vivix
