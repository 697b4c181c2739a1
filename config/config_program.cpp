/*
 * Runs the settings program from start to exit code: it opens the registry, prepares the shared
 * state, shows the sheet in a local event loop and tears everything down again. One ConfigState
 * carries the store, the module framework and the shared sound block through all steps.
 * initConfigState has to come before beginConfiguration, and endConfiguration belongs only to a
 * start that succeeded. A missing registry is tolerated throughout, while a sound block that
 * cannot be opened ends the program.
 */
#include "config/config_program.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <cstdio>
#include <memory>

#include "config/config_state.h"
#include "config/preview_window.h"
#include "config/property_sheet.h"
#include "framework/module_lists.h"
#include "framework/program_version.h"
#include "framework/version_records.h"
#include "palette/palette_engine.h"
#include "platform/process.h"
#include "store/saved_displays.h"
#include "store/saver_settings.h"
#include "store/settings_key.h"

namespace vivix {

bool beginConfiguration(ConfigState& cs) {
    freeAllModuleLists(cs.fw);
    if (cs.store.registry != nullptr)
        initSettingsKey(cs.store);
    // The sheet draws nothing of its own: the engine only carries the edited palette settings.
    createPaletteEngine(cs.fw, cs.clock, nullptr);
    // On failure the caller returns without endConfiguration, so the engine made just above has to
    // be destroyed here.
    if (!openSoundSyncNamed(cs.sync, cs.mappingName.c_str(), cs.eventName.c_str())) {
        destroyPaletteEngine(cs.fw.palette);
        return false;
    }
    cs.block = cs.sync.block;
    cs.fw.soundBlock = cs.block;
    const ProgramVersion version = releaseProgramVersion();
    writeProgramVersion(*cs.block, version);
    if (cs.store.registry != nullptr)
        writeVersionRecords(*cs.store.registry, version);
    cs.fw.isConfigProgram = true;
    if (cs.store.registry != nullptr)
        prepareFirstStart(cs.store);
    else
        setProcessStartDefaults(cs.store.settings);
    // Comes after the last step that can fail, so each attached client is matched by the
    // detachClient in endConfiguration.
    attachClient(*cs.block);
    return true;
}

void endConfiguration(ConfigState& cs, bool accepted) {
    closePreviewWindow(cs);
    if (accepted)
        writeSaverSettings(cs.store);
    // The block lies in the shared mapping, so detaching must come before closeSoundSync; both
    // pointers to it are cleared afterwards.
    if (cs.block != nullptr)
        detachClient(*cs.block);
    freeAllModuleLists(cs.fw);
    if (cs.fw.palette != nullptr)
        destroyPaletteEngine(cs.fw.palette);
    cs.fw.palette = nullptr;
    closeSoundSync(cs.sync);
    cs.block = nullptr;
    cs.fw.soundBlock = nullptr;
    // The platform was asked to redraw every window here; X servers keep their windows' pictures.
}

int runConfiguration(int argc, char** argv, uint64_t /*parentWindow*/) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vivix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vivix Settings"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vivix-settings"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vivix.png")));

    auto cs = std::make_unique<ConfigState>();
    const Result opened = openDefaultRegistry(cs->registry);
    // initConfigState reads this flag to decide whether the store gets a registry or a null
    // pointer, so it must be set first.
    cs->haveRegistry = opened.ok();
    if (!cs->haveRegistry)
        std::fprintf(stderr, "vivix: %s; nothing will be kept\n", opened.reason.c_str());
    initConfigState(*cs);
    cs->saverExecutable = selfExecutablePath();
    if (!beginConfiguration(*cs)) {
        std::fprintf(stderr,
                     "vivix: the shared sound block cannot be opened, or it has a foreign size "
                     "or version (is an incompatible sound peer running?)\n");
        return 1;
    }
    int result = 0;
    {
        // Shown without application modality (see docs/DEVIATIONS.md, "The configuration sheet"):
        // the interactive preview and help windows, which have windows of their own, take input
        // beside it.
        std::unique_ptr<PropertySheet> sheet(makePropertySheet(*cs));
        QEventLoop loop;
        QObject::connect(sheet.get(), &QDialog::finished, &loop, &QEventLoop::quit);
        sheet->show();
        loop.exec();
        // Read while the sheet still exists. The sheet is destroyed at the end of this block,
        // before endConfiguration takes apart the state its pages refer to.
        result = sheet->result();
    }
    endConfiguration(*cs, result == QDialog::Accepted);
    // OK and Cancel both give 0; only a failed start gives 1.
    return 0;
}

}  // namespace vivix
