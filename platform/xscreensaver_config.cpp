/*
 * Edits the text of an XScreenSaver settings file so that one program is selected, and later
 * undoes that edit. Adding and removing work the same way: parse splits the text around the
 * programs list, the list and the "mode" and "selected" lines are changed in memory, and render
 * builds the text that replaces the file. The XScreenSaverChoice filled while adding has to be
 * kept for the removal, which uses it to tell an entry that was added from one the user already
 * had.
 */
#include "platform/xscreensaver_config.h"

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/folders.h"

namespace vivix {

namespace {

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The file as three parts: the lines before the programs resource, its entries, the lines after.
// The resource runs over every line that ends in a backslash (a continued line).
struct ParsedFile {
    std::vector<std::string> before, after;
    // Trimmed and never empty; a disabled entry keeps its leading "-". The zero-based position in
    // this list is the number the "selected" resource holds, so disabled entries count too.
    std::vector<std::string> programs;
    bool hasPrograms = false;
};

// A newline ends a line rather than separating two: "a\nb\n" gives two lines and no empty third,
// which lets render put one newline after each line again.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool startsWithResource(const std::string& line, const char* name) {
    const std::string t = trim(line);
    const std::string n = name;
    // The colon must follow the name at once, so "modes: x" is not taken for "mode".
    return t.compare(0, n.size(), n) == 0 && t.size() > n.size() && t[n.size()] == ':';
}

ParsedFile parse(const std::string& text) {
    ParsedFile p;
    const std::vector<std::string> lines = splitLines(text);
    size_t i = 0;
    for (; i < lines.size() && !startsWithResource(lines[i], "programs"); ++i)
        p.before.push_back(lines[i]);
    // Without a programs line the whole text lands in `before`, and render puts a list after it.
    if (i == lines.size())
        return p;
    p.hasPrograms = true;
    std::string value = lines[i].substr(lines[i].find(':') + 1);
    // A list line ends in the separator (backslash, 'n') plus a continuation backslash. Only that
    // last backslash is dropped before the next line is joined on, so the separator survives for
    // the split below.
    while (!value.empty() && value.back() == '\\' && i + 1 < lines.size()) {
        value.pop_back();
        value += lines[++i];
    }
    if (!value.empty() && value.back() == '\\')
        value.pop_back();
    for (++i; i < lines.size(); ++i)
        p.after.push_back(lines[i]);
    // Entries are separated by the two characters backslash and 'n'.
    size_t at = 0;
    // A separator after the last entry leaves an empty piece, which is skipped. Once no separator
    // is left, end is the size and at moves past it, which ends the loop.
    while (at <= value.size()) {
        size_t end = value.find("\\n", at);
        if (end == std::string::npos)
            end = value.size();
        const std::string entry = trim(value.substr(at, end - at));
        if (!entry.empty())
            p.programs.push_back(entry);
        at = end + 2;
    }
    return p;
}

// "-" disables an entry; the rest is compared as written.
std::string withoutDisable(const std::string& entry) {
    return !entry.empty() && entry[0] == '-' ? trim(entry.substr(1)) : entry;
}

// Searches in the same order as setResource, so the value comes from the very line that
// setResource would replace. A missing resource and one without a value both give "".
std::string resourceValue(const ParsedFile& p, const char* name) {
    for (const std::string& line : p.before)
        if (startsWithResource(line, name))
            return trim(trim(line).substr(std::string(name).size() + 1));
    for (const std::string& line : p.after)
        if (startsWithResource(line, name))
            return trim(trim(line).substr(std::string(name).size() + 1));
    return "";
}

bool hasResource(const ParsedFile& p, const char* name) {
    for (const auto* part : {&p.before, &p.after})
        for (const std::string& line : *part)
            if (startsWithResource(line, name))
                return true;
    return false;
}

// Sets `name` to value where it stands, or adds it before the programs list.
void setResource(ParsedFile& p, const char* name, const std::string& value) {
    const std::string line = std::string(name) + ":\t\t" + value;
    for (auto* part : {&p.before, &p.after})
        for (std::string& l : *part)
            if (startsWithResource(l, name)) {
                l = line;
                return;
            }
    p.before.push_back(line);
}

std::string render(const ParsedFile& p) {
    std::string out;
    for (const std::string& l : p.before)
        out += l + "\n";
    out += "programs:\t\t\t\t\t\t\t\t      \\\n";
    for (const std::string& e : p.programs)
        out += "\t\t\t\t" + e + "\t\t\t\t    \\n\\\n";
    // The last entry's line still ends in a continuation backslash. This empty line takes up that
    // continuation; without it the first line of `after` would be read as part of the list.
    out += "\n";
    for (const std::string& l : p.after)
        out += l + "\n";
    return out;
}

}  // namespace

std::string xscreensaverFilePath() {
    return joinPath(homeFolder(), ".xscreensaver");
}

std::string encodeXScreenSaverChoice(const XScreenSaverChoice& c) {
    return std::string(c.fileExisted ? "1 " : "0 ") + (c.entryAdded ? "1 " : "0 ") +
           std::to_string(c.selected) + " " + c.mode;
}

XScreenSaverChoice decodeXScreenSaverChoice(const std::string& text) {
    XScreenSaverChoice c;
    // Text that cannot be decoded thus leads a removal neither to erase an entry nor to delete the
    // file.
    c.fileExisted = true;
    int existed = 0, added = 0, selected = -1, used = 0;
    // %n does not count towards the result, so three numbers are enough; it stores the offset at
    // which the mode begins.
    if (std::sscanf(text.c_str(), "%d %d %d %n", &existed, &added, &selected, &used) < 3)
        return c;
    c.fileExisted = existed != 0;
    c.entryAdded = added != 0;
    c.selected = selected;
    c.mode = trim(text.substr(size_t(used)));
    return c;
}

std::vector<std::string> xscreensaverPrograms(const std::string& fileText) {
    return parse(fileText).programs;
}

bool addXScreenSaverProgram(const std::string& file, const std::string& entry,
                            XScreenSaverChoice* previous) {
    std::string text;
    const bool existed = readFile(file, text);
    ParsedFile p = parse(text);
    // Taken before setResource below overwrites the same two lines.
    if (previous != nullptr) {
        previous->fileExisted = existed;
        previous->mode = resourceValue(p, "mode");
        const std::string sel = resourceValue(p, "selected");
        previous->selected =
            hasResource(p, "selected") && !sel.empty() ? std::atoi(sel.c_str()) : -1;
    }
    int index = -1;
    for (size_t i = 0; i < p.programs.size(); ++i)
        if (withoutDisable(p.programs[i]) == entry) {
            p.programs[i] = entry;  // a disabled entry is enabled again
            index = int(i);
            break;
        }
    if (index < 0) {
        // Appending keeps the positions of the other entries: with three in the list the new one
        // gets index 3, and an earlier selection of 1 still means the same program.
        p.programs.push_back(entry);
        index = int(p.programs.size()) - 1;
        if (previous != nullptr)
            previous->entryAdded = true;
    }
    setResource(p, "mode", "one");
    setResource(p, "selected", std::to_string(index));
    return writeFileAtomic(file, render(p));
}

bool removeXScreenSaverProgram(const std::string& file, const std::string& entry,
                               const XScreenSaverChoice& previous) {
    std::string text;
    if (!readFile(file, text))
        return true;
    ParsedFile p = parse(text);
    const std::string sel = resourceValue(p, "selected");
    int selected = hasResource(p, "selected") && !sel.empty() ? std::atoi(sel.c_str()) : -1;
    bool selectedOurs = false;
    bool removed = false;
    // Runs from the end, so that erasing an entry does not shift the positions still to be
    // visited.
    for (int i = int(p.programs.size()) - 1; i >= 0; --i) {
        if (withoutDisable(p.programs[size_t(i)]) != entry)
            continue;
        if (selected == i)
            selectedOurs = true;
        // An entry the user had before stays in the list.
        if (!previous.entryAdded)
            continue;
        p.programs.erase(p.programs.begin() + i);
        removed = true;
        // The selected program moved up by one: with entry 1 erased, a selection of 3 becomes 2.
        if (selected > i)
            --selected;
    }
    if (!removed && !selectedOurs)
        return true;
    if (!previous.fileExisted && p.programs.empty())
        return deleteFile(file);
    if (selectedOurs) {
        // The range is checked against the list after the erasing, which may have become shorter
        // since the choice was saved. An earlier selection of -1 (none) gives 0.
        selected = previous.selected >= 0 && previous.selected < int(p.programs.size())
                       ? previous.selected
                       : 0;
        if (!previous.mode.empty())
            setResource(p, "mode", previous.mode);
    }
    if (selected >= 0)
        setResource(p, "selected", std::to_string(selected));
    return writeFileAtomic(file, render(p));
}

}  // namespace vivix
