/*
 * Builds the settings page of one module instance and keeps the two in step. createModulePage
 * makes the frame, a row for each declared slot and the buttons, and then fillModulePage loads the
 * instance's fields into them. After that data runs the other way: a row's handlers store a moved
 * slider, a typed number, a source or a sense in the instance and mark the display modified. The
 * rows of every settings page exist at once, and the instance's settingsPage decides which of them
 * show. Testing one module swaps the framework's lists for the time of the run and puts them back.
 */
#include "config/module_page.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "config/config_state.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "framework/control_source.h"
#include "framework/module_lists.h"
#include "platform/fault_guard.h"

namespace vivix {

namespace {

enum ModulePageControl : int {
    kSettingsGroup = 1038,
    kTestAllButton = 1085,
    kTestModuleButton = 1086,
    kResetButton = 1087,
    kHelpButton = 1298,
    kPageSpinner = 1319,
    kPageLabel = 1320,
    kFileBox = 1292,
    kBrowseButton = 1299,
    kFormatsBox = 1300,
};

// Where each control of a row goes (dialog units, row r at y = 20 + 15 r, 12 high).
constexpr SlotRowLayout kModuleRowLayout = {
    .label = {10, 56},
    .valueSlider = {70, 174},
    .valueBox = {244, 22},
    .lowSlider = {70, 62},
    .lowBox = {132, 22},
    .highSlider = {154, 62},
    .highBox = {216, 22},
    .sense = {239, 27},
    .source = {268, 46},
    .top = 20,
    .pitch = 15,
    .height = 12,
};

// The image extensions the import filters add to "*.rle *.dib" (none in this build yet).
constexpr const char* kImageFormats = "*.rle *.dib";

bool isBitmap(const ModulePage& p) {
    return p.instance.kind == kModuleBitmap;
}

int currentPage(const ModulePage& p) {
    return p.instance.settingsPage;
}

QLineEdit* makeBox(ModulePage& p, int id) {
    QLineEdit* box = makeControl<QLineEdit>(&p, id);
    box->setFrame(true);
    return box;
}

// Reads value, rangeLo and rangeHi of every declared slot back from its three sliders.
void readSliders(ModulePage& p) {
    // Slots on the other settings pages are read too, so their hidden sliders have to hold the
    // instance's values; fillModulePage therefore fills every row and not just the visible ones. A
    // slot without a slider was not declared and keeps its fields.
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        const SlotRow& r = p.rows[size_t(slot)];
        if (r.valueSlider == nullptr)
            continue;
        p.instance.value[slot] = r.valueSlider->value();
        p.instance.rangeLo[slot] = r.lowSlider->value();
        p.instance.rangeHi[slot] = r.highSlider->value();
    }
}

// A box left after typing: a number is clamped into the slot's limits and stored; anything else
// puts the field's value back.
void boxLeft(ModulePage& p, int slot, SlotField field) {
    const SlotRow& r = p.rows[size_t(slot)];
    QLineEdit* box = fieldBox(r, field);
    const int32_t lo = p.instance.minimum[slot];
    const int32_t hi = p.instance.maximum[slot];
    bool number = false;
    int32_t typed = 0, clamped = 0;
    if (!takeTypedBox(*box, lo, hi, number, typed, clamped))
        return;
    // `field` indexes this array, so its order has to match the SlotField values: value, low end,
    // high end.
    int32_t* fields[] = {p.instance.value, p.instance.rangeLo, p.instance.rangeHi};
    if (applyTypedNumber(fieldSlider(r, field), box, lo, hi, number, typed, clamped,
                         fields[field][slot]))
        markDisplayModified(p.cs, true);
}

// Stores the typed path only when it differs from the stored one, so leaving an unchanged box does
// not mark the display modified. A path too long for the field is cut to fit, with its terminating
// null kept.
void fileBoxLeft(ModulePage& p) {
    const std::string text = p.fileBox->text().toStdString();
    if (text == p.instance.path)
        return;
    std::snprintf(p.instance.path, sizeof p.instance.path, "%s", text.c_str());
    markDisplayModified(p.cs, true);
}

// The source decides which controls of the row are visible, so the row is shown anew as soon as
// the source is stored.
void sourceChosen(ModulePage& p, int slot, int32_t id) {
    p.instance.source[slot] = id;
    showSlotRow(p, slot, id);
    markDisplayModified(p.cs, true);
}

// Stores what clampSenseSpinner returns, not the raw spinner value.
void senseChanged(ModulePage& p, int slot, int value) {
    p.instance.sense[slot] = clampSenseSpinner(p.rows[size_t(slot)].sense, value);
    markDisplayModified(p.cs, true);
}

// A positive step goes back: the new page is the current one minus `step`. With 23 as the highest
// declared slot the last page is 23 / 10 = 2, so from page 0 a step of 1 gives -1 and is refused,
// while -1 gives page 1. The page number lives in the instance, so a page widget made later opens
// at the same place.
void stepPage(ModulePage& p, int step) {
    const int h = highestDeclaredSlot(p.instance);
    const int next = currentPage(p) - step;
    if (h < 0 || next < 0 || next > h / kRowsPerPage)
        return;
    p.instance.settingsPage = next;
    fillModulePage(p);
}

// "Test %s Settings": the instance alone (a copy under its kind's name) in a display of its
// own; the Random module tests the whole display.
void testModule(ModulePage& p) {
    Framework& fw = p.cs.fw;
    if (p.instance.kind == kModuleRandom) {
        startTestRun(p.cs);
        return;
    }
    ModuleInstance* copy = copyModuleInstance(p.instance);
    if (copy == nullptr)
        return;
    // The number is cleared before setInstanceName runs, because the name is made from the
    // instance as it stands then.
    copy->number = 0;
    setInstanceName(*copy);
    // Both tables are saved by value, then emptied so that the copy is the only module in the run.
    // startTestRun has to be finished with them when it returns, since they are put back at once.
    const ModuleLists lists = fw.moduleLists;
    const auto active = fw.kindActive;
    fw.moduleLists.fill(nullptr);
    fw.kindActive.fill(0);
    fw.moduleLists[size_t(copy->kind)] = copy;
    fw.kindActive[size_t(copy->kind)] = 1;
    startTestRun(p.cs);
    fw.moduleLists = lists;
    fw.kindActive = active;
    // Released only after the saved lists are back, so the framework's lists no longer point to
    // the copy.
    releaseModuleInstance(fw, copy);
}

// Refills the existing rows from the instance and marks the display modified, even when the module
// has no DoPreInitializeControls or the call ended in a fault. Rows are neither added nor removed
// here.
void resetControls(ModulePage& p) {
    // A plug-in declares its controls again under the fault guard: a fault inside it ends the
    // reset, not the program.
    ModuleInstance& m = p.instance;
    FaultInfo fault;
    if (m.entries.DoPreInitializeControls != nullptr)
        runGuarded(fault, [&m] { m.entries.DoPreInitializeControls(&m); });
    fillModulePage(p);
    markDisplayModified(p.cs, true);
}

// The image-open dialog: "Open Bitmap", starting in the current path's folder (or in the path
// itself when it names a folder); the folder chosen is remembered for the next time.
void browseImage(ModulePage& p) {
    const QString current = QString::fromLocal8Bit(p.instance.path);
    QString start = p.cs.imageFolder;
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        start = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    }
    // The "Graphics files" entry lists the import filters' extensions; without any it is left
    // out.
    const QString filters = QStringLiteral(
        "Bitmaps (*.bmp,*.dib,*.rle) (*.BMP *.DIB *.RLE *.bmp *.dib *.rle);;Animations (*.1) "
        "(*.1);;All files (*.*) (*)");
    const QString chosen =
        QFileDialog::getOpenFileName(&p, QStringLiteral("Open Bitmap"), start, filters);
    // An empty result means the dialog was cancelled; the path and the remembered folder stay as
    // they were.
    if (chosen.isEmpty())
        return;
    p.cs.imageFolder = QFileInfo(chosen).absolutePath();
    p.fileBox->setText(chosen);
    // setText clears the modified flag and emits no editingFinished, so the flag is set by hand
    // and the path is stored by the direct call below.
    p.fileBox->setModified(true);
    fileBoxLeft(p);
}

void makeRow(ModulePage& p, int slot) {
    ModulePage* page = &p;
    SlotRowHandlers handlers;
    handlers.sliderMoved = [page] {
        readSliders(*page);
        markDisplayModified(page->cs, true);
    };
    handlers.boxLeft = [page, slot](SlotField field) { boxLeft(*page, slot, field); };
    handlers.sourceChosen = [page, slot](int32_t id) { sourceChosen(*page, slot, id); };
    handlers.senseChanged = [page, slot](int v) { senseChanged(*page, slot, v); };
    p.rows[size_t(slot)] = makeSlotRow(p, kModuleRowLayout, slot, slot % kRowsPerPage,
                                       QString::fromLatin1(p.instance.controlName[slot]),
                                       p.instance.animatable[slot] != 0, handlers);
}

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    // Holding an arrow down repeats its click, so the pages keep stepping until stepPage refuses
    // at either end.
    b->setAutoRepeat(true);
    return b;
}

void makeFrame(ModulePage& p) {
    const ModuleInstance& m = p.instance;
    p.group = makeControl<QGroupBox>(&p, kSettingsGroup, QStringLiteral("Settings"));
    p.group->setGeometry(dialogUnitRect(p, 4, 2, 316, 170));
    // The group box is a sibling of the controls and not their parent, so it belongs at the bottom
    // of the stacking order, where it cannot cover them.
    p.group->lower();
    const QString name = QString::fromLatin1(m.name);
    p.group->setTitle(m.kind == kModulePlugIn
                          ? QStringLiteral(" Current settings for the %1 PlugIn: ")
                                .arg(QString::fromLocal8Bit(m.pluginPath))
                          : QStringLiteral(" Current settings for the %1 module: ").arg(name));

    // A Bitmap page gets the file box and no pager, any other page the reverse. The pointers not
    // set here stay null, and fillModulePage tests them to see which controls it has.
    if (isBitmap(p)) {
        auto* fileLabel = new QLabel(QStringLiteral("Filename (or mask):"), &p);
        fileLabel->setGeometry(dialogUnitRect(p, 10, 174, 60, 12));
        p.fileBox = makeBox(p, kFileBox);
        p.fileBox->setGeometry(dialogUnitRect(p, 70, 174, 196, 12));
        fileLabel->setBuddy(p.fileBox);
        auto* browse = makeControl<QPushButton>(&p, kBrowseButton, QStringLiteral("Browse"));
        browse->setGeometry(dialogUnitRect(p, 270, 173, 44, 14));
        auto* formatsLabel = new QLabel(QStringLiteral("Supported image file formats:"), &p);
        formatsLabel->setGeometry(dialogUnitRect(p, 10, 190, 100, 12));
        auto* formats = makeBox(p, kFormatsBox);
        formats->setReadOnly(true);
        formats->setText(QString::fromLatin1(kImageFormats));
        formats->setGeometry(dialogUnitRect(p, 110, 190, 204, 12));
        ModulePage* page = &p;
        QObject::connect(p.fileBox, &QLineEdit::editingFinished, &p, [page] {
            // editingFinished comes with Return and again when the box loses focus; the flag lets
            // only the first one after typing through.
            if (page->fileBox->isModified()) {
                page->fileBox->setModified(false);
                fileBoxLeft(*page);
            }
        });
        QObject::connect(browse, &QPushButton::clicked, &p, [page] { browseImage(*page); });
    } else {
        p.pager = makeControl<QWidget>(&p, kPageSpinner);
        p.pager->setGeometry(dialogUnitRect(p, 8, 8, 20, 10));
        QToolButton* up = arrowButton(p.pager, Qt::UpArrow, "1319.up");
        QToolButton* down = arrowButton(p.pager, Qt::DownArrow, "1319.down");
        const QRect r = p.pager->rect();
        up->setGeometry(0, 0, r.width() / 2, r.height());
        // The second arrow takes the rest of the width, so an odd pixel is not lost: a width of 25
        // splits into 12 and 13.
        down->setGeometry(r.width() / 2, 0, r.width() - r.width() / 2, r.height());
        p.pageLabel = makeControl<QLabel>(&p, kPageLabel);
        p.pageLabel->setGeometry(dialogUnitRect(p, 30, 8, 60, 10));
        ModulePage* page = &p;
        QObject::connect(up, &QToolButton::clicked, &p, [page] { stepPage(*page, 1); });
        QObject::connect(down, &QToolButton::clicked, &p, [page] { stepPage(*page, -1); });
    }
}

void makeButtons(ModulePage& p) {
    const QString name = QString::fromLatin1(p.instance.name);
    // On a Bitmap page the two file lines lie between the group box and the buttons, the lower one
    // ending at 190 + 12 = 202, so the buttons move down to 206.
    const int y = isBitmap(p) ? 206 : 176;
    auto* testModuleButton = makeControl<QPushButton>(&p, kTestModuleButton,
                                                      QStringLiteral("Test %1 Settings").arg(name));
    testModuleButton->setGeometry(dialogUnitRect(p, 4, y, 96, 14));
    auto* testAll =
        makeControl<QPushButton>(&p, kTestAllButton, QStringLiteral("Test All Settings"));
    testAll->setGeometry(dialogUnitRect(p, 104, y, 70, 14));
    auto* reset =
        makeControl<QPushButton>(&p, kResetButton, QStringLiteral("Reset %1 Controls").arg(name));
    reset->setGeometry(dialogUnitRect(p, 178, y, 96, 14));
    auto* help = makeControl<QPushButton>(&p, kHelpButton, QStringLiteral("Help"));
    help->setGeometry(dialogUnitRect(p, 278, y, 42, 14));
    ModulePage* page = &p;
    QObject::connect(testModuleButton, &QPushButton::clicked, &p, [page] { testModule(*page); });
    QObject::connect(testAll, &QPushButton::clicked, &p, [page] { startTestRun(page->cs); });
    QObject::connect(reset, &QPushButton::clicked, &p, [page] { resetControls(*page); });
    QObject::connect(help, &QPushButton::clicked, &p,
                     [page] { showHelp(page->cs, page, kHelpModules); });
}

}  // namespace

ModulePage::ModulePage(ConfigState& state, ModuleInstance& module, QWidget* parent)
    : QWidget(parent), cs(state), instance(module) {}

// Searches from the top, so gaps between declared slots do not matter: with only slots 0 and 12
// declared the result is 12, which makes two pages.
int highestDeclaredSlot(const ModuleInstance& instance) {
    for (int slot = kControlSlotCount - 1; slot >= 0; --slot)
        if (instance.declared[slot] != 0)
            return slot;
    return -1;
}

// The order matters: settingsPage is brought into range first, then the controls are made, and
// only then does fillModulePage fill them and choose the visible rows. The Sequencer is turned
// away before the wait cursor is set, so each override has its restore.
ModulePage* createModulePage(ConfigState& cs, QWidget* parent, ModuleInstance& instance) {
    if (instance.kind == kModuleSequencer)
        return nullptr;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto* p = new ModulePage(cs, instance, parent);
    p->setObjectName(instance.kind == kModuleBitmap ? QStringLiteral("DLGBITMAP")
                                                    : QStringLiteral("DLGMODULE"));
    const int h = highestDeclaredSlot(instance);
    // A remembered page past the last one would leave every row hidden. With 7 as the highest slot
    // only page 0 exists, so a stored 1 goes back to 0; max() treats an instance without slots as
    // having one page.
    if (instance.settingsPage < 0 || instance.settingsPage > std::max(h, 0) / kRowsPerPage)
        instance.settingsPage = 0;
    makeFrame(*p);
    for (int slot = 0; slot < kControlSlotCount; ++slot)
        if (instance.declared[slot] != 0)
            makeRow(*p, slot);
    makeButtons(*p);
    const QRect last = dialogUnitRect(*p, 0, 0, 324, isBitmap(*p) ? 224 : 194);
    p->setMinimumSize(last.size());
    fillModulePage(*p);
    p->show();
    QGuiApplication::restoreOverrideCursor();
    return p;
}

void showSlotRow(ModulePage& p, int slot, int32_t source) {
    showSlotRowControls(p.rows[size_t(slot)], slot / kRowsPerPage == currentPage(p), source);
}

// Loads the page from the instance and can be called again at any time; stepping pages and
// resetting both end here.
void fillModulePage(ModulePage& p) {
    ModuleInstance& m = p.instance;
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        if (p.rows[size_t(slot)].label == nullptr)
            continue;
        fillSlotRow(p.rows[size_t(slot)], m.minimum[slot], m.maximum[slot], m.value[slot],
                    m.rangeLo[slot], m.rangeHi[slot], m.sense[slot], m.source[slot]);
        showSlotRow(p, slot, m.source[slot]);
    }
    if (p.pager != nullptr) {
        const int h = highestDeclaredSlot(m);
        // Ten rows fit on one page, so 9 as the highest slot needs no pager, while 10 shows it
        // with "Page 1 of 2".
        const bool paged = h >= kRowsPerPage;
        p.pager->setVisible(paged);
        p.pageLabel->setVisible(paged);
        p.pageLabel->setText(
            QStringLiteral("Page %1 of %2").arg(currentPage(p) + 1).arg(h / kRowsPerPage + 1));
    }
    if (p.fileBox != nullptr && currentPage(p) == 0) {
        // With signals quiet and the modified flag cleared, text set here is not taken for typing
        // and written back to the instance.
        const QSignalBlocker quiet(p.fileBox);
        p.fileBox->setText(QString::fromLocal8Bit(m.path));
        p.fileBox->setModified(false);
    }
}

}  // namespace vivix
