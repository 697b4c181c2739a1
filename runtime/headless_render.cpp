#include "runtime/headless_render.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "framework/module_kind.h"
#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/result.h"
#include "platform/surface/image_file.h"
#include "runtime/draw_thread.h"
#include "runtime/saver_runtime.h"
#include "sequencing/sequencing_kinds.h"
#include "store/display_file.h"
#include "store/display_load.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

bool parseNumber(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool parseSize(const std::string& text, int32_t& w, int32_t& h) {
    const size_t x = text.find_first_of("xX");
    int64_t a = 0, b = 0;
    if (x == std::string::npos || !parseNumber(text.substr(0, x), 1, 16384, a) ||
        !parseNumber(text.substr(x + 1), 1, 16384, b))
        return false;
    w = int32_t(a);
    h = int32_t(b);
    return true;
}

// The user's saved-displays folder ("" without a registry).
std::string userDisplayFolder(Registry* userRegistry) {
    if (userRegistry == nullptr)
        return "";
    Store user;
    user.registry = userRegistry;
    return storedDisplaysFolder(user);
}

// A display argument that names a file rather than a saved display.
bool isPathArgument(const std::string& display) {
    return endsWithAsciiNoCase(display, ".vvx") || display.find('/') != std::string::npos;
}

// The file behind a display argument: a path as given, or a saved display's file in the user's
// saved-displays folder.
std::string displaySourcePath(const std::string& display, const std::string& userFolder) {
    if (isPathArgument(display))
        return display;
    if (userFolder.empty())
        return "";
    return joinPath(userFolder, makeSafeDisplayName(display) + kDisplayFileExtension);
}

// The kind of a default display name ("[D] Bezier"), kModuleRandom for "[R] Saved Sound
// Settings", -1 for any other name; without regard to case.
int32_t defaultDisplayKind(const std::string& name) {
    if (sameAsciiNoCase(name, kRandomDisplayName))
        return kModuleRandom;
    for (int32_t k = kModuleBezier; k <= kModuleCube; ++k)
        if (sameAsciiNoCase(name, std::string("[D] ") + moduleKindName(k)))
            return k;
    return -1;
}

std::string defaultDisplayName(int32_t kind) {
    return kind == kModuleRandom ? std::string(kRandomDisplayName)
                                 : std::string("[D] ") + moduleKindName(kind);
}

// A private registry and saved-displays folder holding a copy of one display file, beside copies
// of the user's saved displays: a Random or sequence display chooses among those.
struct RenderStore {
    std::string folder;
    Registry registry;
    std::string name;
    ~RenderStore() {
        closeRegistry(registry);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    bool prepare(const std::string& display, const std::string& userFolder, std::string& error) {
        char pattern[] = "/tmp/vivix-render-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            error = "cannot make a temporary folder";
            return false;
        }
        folder = pattern;
        if (const Result opened = openRegistry(registry, joinPath(folder, "registry.sqlite"));
            !opened) {
            error = opened.reason;
            return false;
        }
        Store s;
        s.registry = &registry;
        initSettingsKey(s);
        writeSettingsString(s, "VivixSav", folder);
        if (!userFolder.empty()) {
            for (const std::string& file : findFiles(userFolder, "*.VVX", FindKind::files))
                copyFile(joinPath(userFolder, file), joinPath(folder, file), true);
        }
        const std::string source = displaySourcePath(display, userFolder);
        if (isPathArgument(display)) {
            std::string base = std::filesystem::path(source).filename().string();
            if (endsWithAsciiNoCase(base, ".vvx"))
                base.resize(base.size() - 4);
            name = makeSafeDisplayName(base);
            if (!fileExists(source)) {
                error = "no display file \"" + source + "\"";
                return false;
            }
            if (!isPlainFile(source)) {
                error = "\"" + source + "\" is a folder, not a display file";
                return false;
            }
            if (!copyFile(source, joinPath(folder, name + kDisplayFileExtension), false)) {
                error = systemFailure("the display file \"" + source + "\" cannot be read", errno)
                            .reason;
                return false;
            }
            return true;
        }
        name = makeSafeDisplayName(display);
        if (isPlainFile(joinPath(folder, name + kDisplayFileExtension)))
            return true;
        // A default display that the user's first start has not made (yet): made here as the
        // first start makes it, in the private folder only (see docs/DEVIATIONS.md, "Rendering
        // the default displays").
        const int32_t kind = defaultDisplayKind(display);
        if (kind < 0) {
            error = source.empty() ? "no registry to find the display \"" + display + "\" in"
                                   : "no display file \"" + source + "\"";
            return false;
        }
        name = defaultDisplayName(kind);
        if (isPlainFile(joinPath(folder, name + kDisplayFileExtension)))
            return true;
        return makeDefaultDisplays(s, kind, error);
    }
    // With no saved display at all, every default display, as the first start makes them (a
    // Random display then has them to choose from); else the one asked for.
    bool makeDefaultDisplays(Store& s, int32_t kind, std::string& error) {
        Framework fw;
        registerBuiltinKinds(fw);
        registerSequencingKinds(fw, &s);
        s.framework = &fw;
        if (!isBuiltinKindAvailable(fw, kind)) {
            error = "the display \"" + name + "\" cannot be made: the " + moduleKindName(kind) +
                    " module is not in this build";
            return false;
        }
        std::vector<int32_t> kinds{kind};
        if (countDisplays(s) == 0) {
            kinds.clear();
            for (int32_t k = kModuleBezier; k <= kModuleCube; ++k)
                kinds.push_back(k);
            kinds.push_back(kModuleRandom);
        }
        bool made = true;
        for (int32_t k : kinds)
            if (isBuiltinKindAvailable(fw, k))
                made = createDefaultDisplay(s, k, defaultDisplayName(k)) && made;
        freeAllModuleLists(fw);
        if (!made)
            error = "cannot make the default displays";
        return made;
    }
    static bool isPlainFile(const std::string& p) { return fileExists(p) && !isFolder(p); }
};

// The picture of a run as BMP or PNG, by the extension of `path`.
bool writePicture(const std::string& path, const std::vector<uint8_t>& pixels, int32_t width,
                  int32_t height, const std::array<Rgb, kSlotCount>& colours) {
    const PictureRows rows{pixels.data(), width, height, ptrdiff_t(width)};
    return endsWithAsciiNoCase(path, ".png") ? writePng8(path, rows, colours)
                                             : writeBmp8(path, rows, colours);
}

}  // namespace

bool parseRenderArgs(const std::vector<std::string>& args, RenderRequest& req, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        int64_t n = 0;
        if (a == "--kind") {
            if (!value(v))
                return false;
            req.kind = renderableKind(v);
            if (req.kind < 0) {
                error = "unknown module kind \"" + v + "\" (vivix --list-kinds lists them)";
                return false;
            }
        } else if (a == "--set") {
            if (!value(v))
                return false;
            const size_t eq = v.rfind('=');
            if (eq == std::string::npos || eq == 0 ||
                !parseNumber(v.substr(eq + 1), INT32_MIN, INT32_MAX, n)) {
                error = "--set takes \"Control Name=number\", not \"" + v + "\"";
                return false;
            }
            req.sets.emplace_back(v.substr(0, eq), int32_t(n));
        } else if (a == "--path") {
            if (!value(req.path))
                return false;
        } else if (a == "--size") {
            if (!value(v))
                return false;
            if (!parseSize(v, req.width, req.height)) {
                error = "--size takes WxH (1..16384 each), not \"" + v + "\"";
                return false;
            }
        } else if (a == "--frames" || a == "--seed" || a == "--ms-per-frame") {
            if (!value(v))
                return false;
            const int64_t lo = a == "--frames" ? 1 : 0;
            if (!parseNumber(v, lo, UINT32_MAX, n)) {
                error = a + " takes a number, not \"" + v + "\"";
                return false;
            }
            (a == "--frames" ? req.frames
             : a == "--seed" ? req.seed
                             : req.msPerFrame) = uint32_t(n);
        } else if (a == "--out") {
            if (!value(req.out))
                return false;
        } else if (a.rfind("--", 0) != 0 && req.display.empty()) {
            req.display = a;
        } else {
            error = "unknown --render argument \"" + a + "\"";
            return false;
        }
    }
    if (req.kind < 0 && req.display.empty()) {
        error = "--render needs a display (a saved name or a .VVX file) or --kind NAME";
        return false;
    }
    if (req.kind >= 0 && !req.display.empty()) {
        error = "--render takes a display or --kind, not both";
        return false;
    }
    if (req.out.empty()) {
        error = "--render needs --out FILE.bmp or FILE.png";
        return false;
    }
    if (!endsWithAsciiNoCase(req.out, ".bmp") && !endsWithAsciiNoCase(req.out, ".png")) {
        error = "--out writes BMP or PNG files: \"" + req.out + "\" ends in neither .bmp nor .png";
        return false;
    }
    return true;
}

int32_t renderableKind(const std::string& name) {
    Framework fw;
    registerBuiltinKinds(fw);
    for (int32_t k = 0; k < kModuleKindCount; ++k)
        if (isBuiltinKindAvailable(fw, k) && sameAsciiNoCase(name, moduleKindName(k)))
            return k;
    return -1;
}

RenderResult renderHeadless(const RenderRequest& req, Registry* userRegistry) {
    RenderResult result;
    RenderStore displayStore;
    if (!req.display.empty()) {
        // Without a registry a saved name can still be a default display.
        const std::string userFolder = userDisplayFolder(userRegistry);
        if (!displayStore.prepare(req.display, userFolder, result.error))
            return result;
        // A plug-in is found where the user's saver finds it.
        if (userRegistry != nullptr) {
            Store user, run;
            user.registry = userRegistry;
            run.registry = &displayStore.registry;
            std::string plugIns;
            if (readSettingsString(user, "PlugInDir", plugIns) && !plugIns.empty())
                writeSettingsString(run, "PlugInDir", plugIns);
        }
    }
    // The record is large (a whole surface and front buffer): keep it off the stack.
    auto rt = std::make_unique<SaverRuntime>();
    SaverOptions options;
    options.sharedBlock = false;
    options.paletteThread = false;
    options.adjustPriorities = false;
    options.keepLastFrame = true;
    options.renderKind = req.kind;
    options.renderSets = req.sets;
    options.renderPath = req.path;
    if (!req.display.empty()) {
        options.registry = &displayStore.registry;
        options.renderDisplay = displayStore.name;
    }
    initSaverRuntime(*rt, options, true, req.seed);
    rt->virtualFrameMs = req.msPerFrame;
    initSurface(rt->surface, req.width, req.height);
    result.frames = runDrawing(*rt, nullptr, req.frames);
    if (!rt->startError.empty()) {
        result.error = rt->startError;
        finishSaverRuntime(*rt);
        return result;
    }
    // The last frame as it was drawn, before the instances closed (a close may erase). Black is
    // judged by the colour shown: animated entries may be black at the moment too.
    const std::vector<uint8_t>& pixels = rt->lastFramePixels;
    const std::array<Rgb, kSlotCount>& colours = rt->lastFrameColours;
    // Table lookups only: no pixel waits on a counter another pixel just wrote.
    std::array<uint8_t, kSlotCount> shown{};
    for (int slot = 0; slot < kSlotCount; ++slot)
        shown[size_t(slot)] = colours[size_t(slot)] == Rgb{0, 0, 0} ? 0 : 1;
    std::array<uint8_t, kSlotCount> seen{};
    size_t nonBlack = 0;
    for (uint8_t p : pixels) {
        seen[p] = 1;
        nonBlack += shown[p];
    }
    for (uint8_t s : seen)
        result.distinctSlots += s;
    if (!pixels.empty())
        result.nonBlackShare = double(nonBlack) / double(pixels.size());
    if (!writePicture(req.out, pixels, rt->surface.width, rt->surface.height, colours))
        result.error = "cannot write \"" + req.out + "\"";
    else
        result.ok = true;
    finishSaverRuntime(*rt);
    return result;
}

std::string formatRenderSummary(const RenderResult& r) {
    char line[128];
    std::snprintf(line, sizeof line, "frames %u, slots %d, non-black %.1f%%", r.frames,
                  r.distinctSlots, r.nonBlackShare * 100.0);
    return line;
}

int runRenderCommand(const std::vector<std::string>& args, FILE* out, FILE* err) {
    RenderRequest req;
    std::string error;
    if (!parseRenderArgs(args, req, error)) {
        std::fprintf(err, "vivix --render: %s\n", error.c_str());
        return 2;
    }
    // The user's registry is only read, and not made when there is none (a fresh home).
    Registry user;
    const bool haveUser =
        !req.display.empty() && fileExists(defaultRegistryPath()) && openDefaultRegistry(user).ok();
    const RenderResult r = renderHeadless(req, haveUser ? &user : nullptr);
    if (!r.ok) {
        std::fprintf(err, "vivix --render: %s\n", r.error.c_str());
        return 1;
    }
    std::fprintf(out, "%s\n", formatRenderSummary(r).c_str());
    return 0;
}

}  // namespace vivix
