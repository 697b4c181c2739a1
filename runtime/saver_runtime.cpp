/*
 * Wires a saver's record to its clock, framework, module kinds and settings store, takes it down
 * again, and reports stages, faults and beeps. The framework and store keep pointers into the
 * record and to each other, so the record must stay in place from initSaverRuntime until
 * finishSaverRuntime. Between those calls rt.block points at either the private block or the
 * attached shared one, and rt.fw.soundBlock has to follow it.
 */
#include "runtime/saver_runtime.h"

#include <cstdio>
#include <cstring>

#include "framework/module_lists.h"
#include "framework/random.h"
#include "modules/builtin_kinds.h"
#include "modules/raster/image_loading.h"
#include "palette/palette_engine.h"
#include "platform/surface/front_buffer.h"
#include "sequencing/sequencing_kinds.h"
#include "store/plugin_folder.h"
#include "store/settings_key.h"

namespace vivix {

void initSaverRuntime(SaverRuntime& rt, const SaverOptions& options, bool virtualClock,
                      uint32_t virtualStartMs) {
    rt.options = options;
    if (virtualClock)
        initVirtualClock(rt.clock, virtualStartMs);
    else
        initRealClock(rt.clock);
    rt.fw.clock = &rt.clock;
    rt.fw.problemHook.report = [](void*, const char* from, const char* text) {
        std::fprintf(stderr, "vivix: %s: %s\n", from, text);
    };
    // A module's pause inside one long drawing call (a wipe) shows its steps as they are drawn.
    rt.fw.pauseHook = {[](void* context, uint32_t ms) {
                           auto& r = *static_cast<SaverRuntime*>(context);
                           sleepPublishing(r.clock, ms, r.surface, r.front);
                       },
                       &rt};
    rt.fw.faultHook = {[](void* context, const char*, const char* text) {
                           writeExceptionValue(*static_cast<SaverRuntime*>(context), text);
                       },
                       &rt};
    registerBuiltinKinds(rt.fw);
    registerSequencingKinds(rt.fw, &rt.store);
    // The Bitmap loaders' import filters are registered in the saver's registry on first use.
    rt.fw.imageLoading = std::make_shared<ImageLoading>();
    rt.fw.imageLoading->registry = options.registry;
    rt.fw.imageLoading->random = randomDraw(rt.fw);
    rt.store.registry = options.registry;
    rt.store.framework = &rt.fw;
    // An empty sequence beeps on load through the saver's own beeper.
    rt.store.hooks.beep = [](void* context) { ackBeep(*static_cast<SaverRuntime*>(context)); };
    rt.store.hooks.beepContext = &rt;
    // PlugIn instances bind to the libraries of the plug-in folder.
    rt.store.hooks.loadPluginLibrary = bindPlugInFromFolder;
    // The record starts on its private block, so rt.block is usable before any window exists;
    // onCreate keeps it when options.sharedBlock is false.
    rt.block = &rt.ownBlock;
    rt.fw.soundBlock = rt.block;
    rt.ownBlock.blockSize = kSoundSyncBlockSize;
    rt.ownBlock.blockVersion = kSoundSyncBlockVersion;
}

void finishSaverRuntime(SaverRuntime& rt) {
    // Unlike onDestroy, this does not test for abandoned workers, so no thread may still be
    // walking the lists.
    freeAllModuleLists(rt.fw);
    if (rt.fw.palette != nullptr)
        destroyPaletteEngine(rt.fw.palette);
    rt.fw.palette = nullptr;
    closeSoundSync(rt.sync);
    // Both pointers leave the shared block together, since closeSoundSync has just given it up.
    rt.block = &rt.ownBlock;
    rt.fw.soundBlock = rt.block;
    closeBeeper(rt.beeper);
}

void setStage(SaverRuntime& rt, const char* text) {
    std::snprintf(rt.stageText, sizeof rt.stageText, "%s", text);
}

void setStage(SaverRuntime& rt, const char* prefix, const char* name) {
    // At most 63 characters and the terminator fit: a prefix of 10 with a name of 60 keeps the
    // name's first 53.
    std::snprintf(rt.stageText, sizeof rt.stageText, "%s%s", prefix, name);
}

void writeExceptionValue(SaverRuntime& rt, const std::string& text) {
    if (rt.store.registry != nullptr)
        writeSettingsString(rt.store, "Exception", text);
}

std::string drawingBreadcrumb(const SaverRuntime& rt) {
    std::string name = blockText(rt.block->displayName, sizeof rt.block->displayName);
    if (name.empty())
        name = rt.store.display.name;
    // Display "Waves" at stage "Draw" gives "Waves.Draw"; with both names empty the result is
    // ".Draw".
    return name + "." + rt.stageText;
}

void noteFault(SaverRuntime& rt) {
    // Comes before any further use of the block after a fault, as in screenSaverProc.
    detachShrunkMapping(rt.sync.mapping);
}

void ackBeep(SaverRuntime& rt) {
    if (rt.beepHook != nullptr)
        rt.beepHook(rt);
    else
        beep(rt.beeper);
}

}  // namespace vivix
