#include "runtime/saver_runtime.h"

#include <cstdio>
#include <cstring>

#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "palette/palette_engine.h"

namespace vivix {

void initSaverRuntime(SaverRuntime& rt, const SaverOptions& options, bool virtualClock,
                      uint32_t virtualStartMs) {
    rt.options = options;
    if (virtualClock)
        initVirtualClock(rt.clock, virtualStartMs);
    else
        initRealClock(rt.clock);
    rt.fw.clock = &rt.clock;
    registerBuiltinKinds(rt.fw);
    rt.block = &rt.ownBlock;
    rt.ownBlock.blockSize = kSoundSyncBlockSize;
    rt.ownBlock.blockVersion = kSoundSyncBlockVersion;
}

void finishSaverRuntime(SaverRuntime& rt) {
    freeAllModuleLists(rt.fw);
    if (rt.fw.palette != nullptr)
        destroyPaletteEngine(rt.fw.palette);
    rt.fw.palette = nullptr;
    rt.fw.soundBlock = nullptr;
    closeSoundSync(rt.sync);
    rt.block = &rt.ownBlock;
    closeBeeper(rt.beeper);
}

void setStage(SaverRuntime& rt, const char* text) {
    std::snprintf(rt.stageText, sizeof rt.stageText, "%s", text);
}

void setStage(SaverRuntime& rt, const char* prefix, const char* name) {
    std::snprintf(rt.stageText, sizeof rt.stageText, "%s%s", prefix, name);
}

void writeExceptionValue(SaverRuntime& rt, const std::string& text) {
    if (rt.options.registry == nullptr)
        return;
    RegKey key;
    if (regCreateKey(*rt.options.registry, RegRoot::CurrentUser, kSettingsKeyPath, &key) != kRegOk)
        return;
    regSetString(*rt.options.registry, key, "Exception", text);
}

std::string drawingBreadcrumb(const SaverRuntime& rt) {
    std::string name = blockText(rt.block->displayName, sizeof rt.block->displayName);
    return name + "." + rt.stageText;
}

void ackBeep(SaverRuntime& rt) {
    if (rt.beepHook != nullptr)
        rt.beepHook(rt);
    else
        beep(rt.beeper);
}

}  // namespace vivix
