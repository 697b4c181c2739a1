/*
 * Maps special folders to paths under the user's home and XDG folders, and writes or removes
 * shortcuts as .desktop files. The lookups build on homeFolder, configHome and dataHome and cache
 * nothing, so a changed environment or user-dirs.dirs shows at the next call. writeShortcut splits
 * the argument string, quotes each piece for Exec, then escapes the finished value, in that order.
 * Writing and removing both take the file name from shortcutFileName, so they agree on the entry
 * that a shortcut name stands for.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace vivix {

namespace {

// Gives an empty string for an unset, empty or relative value, which the callers take as the sign
// to use their fallback.
std::string envPath(const char* name) {
    const char* value = std::getenv(name);
    // XDG variables holding a relative path are to be ignored.
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// A user folder as xdg-user-dir finds it: the entry of user-dirs.dirs, which is a shell
// fragment of lines XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path.
std::string userDirFromUserDirs(const char* name) {
    std::string text;
    if (!readFile(joinPath(configHome(), "user-dirs.dirs"), text)) {
        return {};
    }
    // The '=' belongs to the key, so a longer variable name with the same beginning does not
    // match.
    const std::string key = std::string("XDG_") + name + "_DIR=";
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // When the last line has no newline, this puts start past the end of the text, which ends
        // the loop.
        start = end + 1;
        size_t first = line.find_first_not_of(" \t");
        // The key must be the first thing after blanks, so a line commented out with '#' is passed
        // over.
        if (first == std::string::npos || line.compare(first, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(first + key.size());
        if (value.size() >= 2 && value.front() == '"') {
            size_t close = value.find('"', 1);
            // Takes the text between the quotes, or all after the opening quote when no closing
            // one follows.
            value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        // With a home of /home/u, "$HOME/Desktop" loses its first 5 characters and becomes
        // /home/u/Desktop. No other variable is expanded.
        if (value.rfind("$HOME", 0) == 0) {
            value = homeFolder() + value.substr(5);
        }
        // An empty or relative value is skipped and leaves an earlier valid assignment in force.
        if (!value.empty() && value[0] == '/') {
            found = value;  // the last assignment wins, as in the shell
        }
    }
    return found;
}

// Escapes for a desktop entry's string value.
std::string escapeValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Splits an argument string the way a program on the platform saw its command line:
// whitespace separates, double quotes group, and backslashes are literal except before a quote
// (2n backslashes and a quote: n backslashes and a grouping quote; 2n+1: n and a literal quote).
std::vector<std::string> splitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    // Kept apart from current, because an argument can be empty: a pair of quotes with nothing
    // between them sets inArg and still yields an argument.
    bool inArg = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inArg) {
                args.push_back(current);
                current.clear();
                inArg = false;
            }
            ++i;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            size_t run = 0;
            while (i < text.size() && text[i] == '\\') {
                ++run;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                // Three backslashes and a quote give one backslash and a literal quote, consumed
                // here. Two backslashes and a quote give one backslash and leave the quote for the
                // next pass, which toggles quoted.
                current.append(run / 2, '\\');
                if (run % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else {
            current += c;
        }
        ++i;
    }
    // Text that ends without whitespace, or inside an open quote, still yields its last argument.
    if (inArg) {
        args.push_back(current);
    }
    return args;
}

// Cuts the four characters of the suffix in whatever case: "X.LNK" becomes "X". A bare ".lnk"
// becomes empty, which writeShortcut refuses.
std::string stripLinkSuffix(std::string_view linkName) {
    std::string name(linkName);
    if (name.size() >= 4 && wildcardMatch("*.lnk", name)) {
        name.resize(name.size() - 4);
    }
    return name;
}

}  // namespace

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != 0) {
        return home;
    }
    // An empty HOME counts as unset here, and "/" is the last resort, so the result is never empty
    // unless the password entry's folder is.
    passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : "/";
}

std::string configHome() {
    std::string path = envPath("XDG_CONFIG_HOME");
    return path.empty() ? joinPath(homeFolder(), ".config") : path;
}

std::string dataHome() {
    std::string path = envPath("XDG_DATA_HOME");
    return path.empty() ? joinPath(homeFolder(), ".local/share") : path;
}

std::string userPicturesFolder() {
    // The user-dirs.dirs entry takes precedence over the environment variable, as for the desktop
    // folder in specialFolderPath.
    std::string path = userDirFromUserDirs("PICTURES");
    if (path.empty()) {
        path = envPath("XDG_PICTURES_DIR");
    }
    return path.empty() ? homeFolder() : path;
}

std::string specialFolderPath(SpecialFolder folder) {
    switch (folder) {
        case SpecialFolder::windows:
            return joinPath(dataHome(), "vivix/windows");
        case SpecialFolder::system:
            return joinPath(dataHome(), "vivix/system");
        case SpecialFolder::programFiles:
            return joinPath(homeFolder(), ".local/opt");
        case SpecialFolder::programsMenu:
            return joinPath(dataHome(), "applications");
        case SpecialFolder::startup:
            return joinPath(configHome(), "autostart");
        case SpecialFolder::desktop: {
            std::string path = userDirFromUserDirs("DESKTOP");
            if (path.empty()) {
                path = envPath("XDG_DESKTOP_DIR");
            }
            return path.empty() ? joinPath(homeFolder(), "Desktop") : path;
        }
    }
    // Reached only for a value outside the enumeration.
    return homeFolder();
}

std::string shortcutFileName(std::string_view linkName) {
    return stripLinkSuffix(linkName) + ".desktop";
}

std::string quoteExecArgument(std::string_view arg) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument needs quotes too, or it would vanish from the Exec line.
    bool needsQuotes = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
    std::string out;
    if (needsQuotes) {
        out += '"';
    }
    for (char c : arg) {
        // Inside double quotes these four characters keep a special meaning, so each gets a
        // backslash; the other reserved ones need only the quotes. For example, a$b becomes "a\$b"
        // with its quotes.
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            out += '\\';
        }
        out += c;
        if (c == '%') {
            out += '%';  // a lone % would start a field code
        }
    }
    if (needsQuotes) {
        out += '"';
    }
    return out;
}

bool writeShortcut(const std::string& folder, std::string_view linkName, const std::string& target,
                   const std::string& args, const std::string& workdir,
                   const std::string& description, const std::string& icon) {
    std::string name = stripLinkSuffix(linkName);
    // A '/' in the name would place the entry outside folder. makeFolders comes last in the chain,
    // so a refused name or target creates no folder.
    if (name.empty() || name.find('/') != std::string::npos || target.empty() ||
        !makeFolders(folder)) {
        return false;
    }
    // The target is quoted like an argument, so a path with spaces stays one word and a '%' in it
    // is doubled.
    std::string exec = quoteExecArgument(target);
    for (const std::string& arg : splitArguments(args)) {
        exec += ' ';
        exec += quoteExecArgument(arg);
    }
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + escapeValue(name) + "\n";
    if (!description.empty()) {
        text += "Comment=" + escapeValue(description) + "\n";
    }
    // The second layer of escaping: the reader undoes the value's escapes before it splits the
    // quoted arguments, so the backslash in "a\$b" must be stored doubled.
    text += "Exec=" + escapeValue(exec) + "\n";
    if (!workdir.empty()) {
        text += "Path=" + escapeValue(workdir) + "\n";
    }
    if (!icon.empty()) {
        text += "Icon=" + escapeValue(icon) + "\n";
    }
    text += "Terminal=false\n";
    std::string path = joinPath(folder, shortcutFileName(linkName));
    if (!writeFileAtomic(path, text)) {
        return false;
    }
    // Desktops launch only entries marked executable from the desktop folder.
    chmod(path.c_str(), 0755);
    return true;
}

bool removeShortcut(const std::string& folder, std::string_view linkName) {
    std::string path = joinPath(folder, shortcutFileName(linkName));
    // The outcome is judged by the check below, not by this call, so removing a shortcut that
    // never existed also counts as success.
    deleteFileClearingAttributes(path);
    return !fileExists(path);
}

}  // namespace vivix
