// The vivix executable: reads the command mode and runs the matching role.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/program_version.h"
#include "platform/processor_speed.h"
#include "platform/registry.h"
#include "platform/registry_tool.h"
#include "platform/window/command_line.h"
#include "platform/window/desktop_scale.h"
#include "platform/window/saver_window.h"
#include "platform/window/termination.h"
#include "platform/worker_thread.h"
#include "runtime/command_line_test.h"
#include "runtime/draw_thread.h"
#include "runtime/headless_render.h"
#include "runtime/kind_listing.h"
#include "runtime/saver_proc.h"
#include "runtime/saver_runtime.h"
#include "runtime/settings_library.h"

namespace {

using namespace vivix;

// The saver proper: the saver window, its procedure and the drawing and palette threads.
int runSaver(const CommandLine& cl, const std::vector<std::string>& args,
             const FrameOptions& frameOptions) {
    Registry registry;
    const Result opened = openDefaultRegistry(registry);
    const bool haveRegistry = opened.ok();
    if (!haveRegistry)
        std::fprintf(stderr, "vivix: %s; built-in settings apply\n", opened.reason.c_str());
    auto rt = std::make_unique<SaverRuntime>();
    SaverOptions options;
    options.registry = haveRegistry ? &registry : nullptr;
    options.previewMode = isPreviewMode(args);
    options.displayFile = cl.displayFile;
    options.extraWord = cl.extraWord;
    options.overlayScale = desktopScale();
    initSaverRuntime(*rt, options);
    // Without a stored "Speed" the saver measures the processor's speed class for the throttle.
    rt->store.hooks.processorMhz = processorMhz;

    SaverFrame frame;
    std::string error;
    if (!openSaverFrame(frame, frameOptions, error)) {
        std::fprintf(stderr, "vivix: %s\n", error.c_str());
        return 1;
    }
    initSurface(rt->surface, frame.width, frame.height);
    frame.surface = &rt->surface;
    frame.front = &rt->front;
    int code = runSaverFrame(frame, saverWindowProc, rt.get());
    if (code == 1 && !rt->startError.empty())
        std::fprintf(stderr, "vivix: %s\n", rt->startError.c_str());
    // A loop ended by a fault in the window procedure leaves the threads to stop here.
    if (rt->drawThreadExists)
        stopDrawThread(*rt);
    closeBeeper(rt->beeper);
    closeSaverFrame(frame);
    if (anyAbandonedWorkers()) {
        // An abandoned drawing thread may still use the runtime record and owns the palette
        // worker: destroying either under it would crash the exit (a joinable thread ends the
        // process with terminate). exitProcess ends the process without freeing them.
        (void)rt.release();
        return code;
    }
    finishSaverRuntime(*rt);
    return code;
}

int runRegistry(const std::vector<std::string>& args) {
    Registry registry;
    if (const Result opened = openDefaultRegistry(registry); !opened) {
        std::fprintf(stderr, "vivix --registry: %s\n", opened.reason.c_str());
        return 1;
    }
    return runRegistryTool(registry, args, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl = parseCommandLine(args);
    FrameOptions options;
    switch (cl.mode) {
        case CommandMode::Help:
            std::fputs(usageText().c_str(), stdout);
            return 0;
        case CommandMode::Error:
            std::fprintf(stderr, "vivix: %s\n\n%s", cl.error.c_str(), usageText().c_str());
            return 2;
        case CommandMode::Configure:
            // Under a name holding "setup.exe" the program is its own installer.
            if (isSetupProgramName(argv[0]))
                return runSetupLibrary(argc, argv);
            return runSettingsLibrary(argc, argv, cl.windowId);
        case CommandMode::ChangePassword:
            // The saver never asks for a password here; locking stays with the desktop's locker.
            return 0;
        case CommandMode::Render:
            return runRenderCommand(cl.passThrough, stdout, stderr);
        case CommandMode::ListKinds:
            return listKindsCommand(stdout);
        case CommandMode::ListControls:
            return listControlsCommand(cl.passThrough.at(0), stdout, stderr);
        case CommandMode::Version:
            std::printf("vivix %s\n", formatProgramVersion(releaseProgramVersion()).c_str());
            return 0;
        case CommandMode::Registry:
            return runRegistry(cl.passThrough);
        case CommandMode::Run:
            break;
        case CommandMode::Root:
            options.parentWindow =
                rootTargetWindow(std::getenv("XSCREENSAVER_WINDOW"), &options.parentWindowHex);
            if (options.parentWindow != 0) {
                options.mode = FrameMode::Child;
                options.ignoreInput = true;  // the host ends us with SIGTERM
            }
            break;
        case CommandMode::WindowId:
        case CommandMode::Preview:
            options.mode = FrameMode::Child;
            options.parentWindow = cl.windowId;
            options.parentWindowHex = cl.windowIdHex;
            options.ignoreInput = true;
            break;
        case CommandMode::Window:
            options.mode = FrameMode::Window;
            break;
    }
    installTerminationHandler();
    exitProcess(runSaver(cl, args, options));
}
