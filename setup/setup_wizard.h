// The installer's five-page wizard: Directory, Install Options, Sound Sync Options, Installing...
// and Configure, with Back, Next, Finish, Cancel and Help as the platform's wizard had them.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "setup/setup_install.h"

class QStackedWidget;
class QPushButton;

namespace vivix {

// The wizard's buttons, named by the platform's identifiers.
inline constexpr int kWizardBack = 12323;
inline constexpr int kWizardNext = 12324;
inline constexpr int kWizardFinish = 12325;
inline constexpr int kWizardCancel = 2;
inline constexpr int kWizardHelp = 9;

// Where the wizard meets the user; tests answer instead. Null entries use Qt's dialogs.
struct SetupWizardHooks {
    // The file dialog of a browse button ("Select Destination Directory", "All Files"): the
    // chosen file, empty when cancelled.
    std::function<QString(QWidget* parent)> chooseFile;
    // A message box with OK and the stop icon.
    std::function<void(QWidget* parent, const QString& text, const QString& caption)> message;
};

// The wizard; Qt needs the subclass for Cancel and the window's closing.
struct SetupWizard : QDialog {
    SetupWizard(SetupEnv& env, const SetupWizardHooks& hooks);

    SetupEnv& env;
    SetupWizardHooks hooks;
    SetupState state;
    QStackedWidget* pages = nullptr;
    int index = 0;
    bool installed = false;

    void reject() override;
};

// The "Setup for Vivix v%04d.%04d" caption of this release.
QString setupCaption();

// Shows page `to` (0..4) as Back and Next do, storing the fields of the page left; false when
// the page left keeps the wizard (a folder that cannot be made). Dialog thread.
bool goToSetupPage(SetupWizard& w, int to);

// The whole installer for "setup.exe": the wizard over the default registry, installing from the
// folder of argv[0]. The process's exit code. Main thread, once.
int runSetup(int argc, char** argv);

}  // namespace vivix
