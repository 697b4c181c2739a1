// The custom palette page ("DLGCUSTOMPALETTE"): the 16 x 15 grid of the custom palette, the
// colour sliders, the component masks and the editor's operations, which work straight on the
// edited display's custom palette (palette/custom_palette_editor.h does the work).
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <array>
#include <functional>
#include <memory>

#include "config/child_page.h"
#include "config/config_state.h"
#include "config/file_dialogs.h"
#include "config/help.h"
#include "config/page_controls.h"
#include "palette/custom_palette_editor.h"
#include "palette/palette_file.h"
#include "palette/palette_grid.h"
#include "platform/files.h"

namespace vivix {

namespace {

enum CustomPaletteControl : int {
    kGrid = 1018,
    kRedSlider = 1000,
    kGreenSlider = 1003,
    kBlueSlider = 1004,
    kRandomButton = 1001,
    kGradientButton = 1002,
    kCopyButton = 1005,
    kImportButton = 1006,
    kExportButton = 1007,
    kMergeButton = 1008,
    kSmoothButton = 1009,
    kShiftButton = 1010,
    kRoughButton = 1011,
    kNegativeButton = 1012,
    kUndoButton = 1013,
    kStencilButton = 1014,
    kReverseButton = 1015,
    kUnstencilButton = 1016,
    kRedMask = 1303,
    kGreenMask = 1304,
    kBlueMask = 1305,
    kTestButton = 1086,
    kHelpButton = 1298,
};

// The ids of one component do not follow each other (1000, 1003, 1004), so loops look them up
// here. Index 0 is red, 1 green and 2 blue, the order that refresh and the arrays of CustomPage
// also use.
constexpr int kSliderIds[kColourComponents] = {kRedSlider, kGreenSlider, kBlueSlider};
constexpr int kMaskIds[kColourComponents] = {kRedMask, kGreenMask, kBlueMask};
constexpr const char* kMaskTexts[kColourComponents] = {"Red", "Green", "Blue"};

// The grid control; Qt needs the subclass for its painting and mouse events.
struct PaletteGridWidget : QWidget {
    explicit PaletteGridWidget(QWidget* parent) : QWidget(parent) {}

    // Both are borrowed and read directly while painting, so after a change of colours or
    // selection an update() is enough to show it. Nothing is drawn while either is null.
    const CustomPaletteEditor* editor = nullptr;
    const CustomPalette* palette = nullptr;
    // An empty callback is tolerated: the mouse handlers test each one before calling it.
    std::function<void(int hit)> pressed, dragged;
    std::function<void()> released;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Uses the widget's current size, as paintEvent does, so a click lands on the cell that is drawn
// under it after any resize.
int hitAt(const QWidget& w, const QPoint& at) {
    return paletteGridHit(w.width(), w.height(), at.x(), at.y());
}

void PaletteGridWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (editor == nullptr || palette == nullptr)
        return;
    for (int e = 0; e < kPaletteEntryCount; ++e) {
        const GridCell c = paletteGridCell(width(), height(), e);
        // One unit in: the frame, white when selected; one more: the colour.
        const QRect frame(c.left + 1, c.top + 1, c.right - c.left - 2, c.bottom - c.top - 2);
        // A very small widget leaves no room inside the cell once the margin is taken off, and
        // such a cell is skipped. For a cell 14 wide, the frame is 12 wide starting at left + 1,
        // and the colour 10 wide starting at left + 2.
        if (frame.width() <= 0 || frame.height() <= 0)
            continue;
        painter.fillRect(frame, editor->selected[size_t(e)] != 0 ? Qt::white : Qt::black);
        const CustomColor& colour = (*palette)[size_t(e)];
        painter.fillRect(frame.adjusted(1, 1, -1, -1),
                         QColor(colour.red, colour.green, colour.blue));
        // A stencilled entry carries a white mark about a third of the cell in each direction. For
        // a cell 14 wide, 14 / 3 gives 4, so the mark covers left + 4 to left + 7. It is drawn
        // last, or the colour would cover it.
        if (editor->stencil[size_t(e)] != 0) {
            const int w = (c.right - c.left) / 3, h = (c.bottom - c.top) / 3;
            painter.fillRect(QRect(c.left + w, c.top + h, w, h), Qt::white);
        }
    }
}

void PaletteGridWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && pressed)
        pressed(hitAt(*this, e->position().toPoint()));
}

// Qt keeps sending moves to the pressed widget after the pointer has left it. Those are dropped
// here, so a drag reports only positions inside the grid and resumes when the pointer comes back.
void PaletteGridWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if ((e->buttons() & Qt::LeftButton) != 0 && rect().contains(at) && dragged)
        dragged(hitAt(*this, at));
}

void PaletteGridWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && released)
        released();
}

// What the page's handlers share. The widgets belong to the Qt page; the struct itself is held by
// the shared pointers inside the mask and slider connections, so it stays valid until the page is
// deleted, even after the ChildPage that was returned for it has gone.
struct CustomPage {
    ConfigState& cs;
    QWidget* page = nullptr;
    PaletteGridWidget* grid = nullptr;
    std::array<QSlider*, kColourComponents> sliders{};
    std::array<QCheckBox*, kColourComponents> masks{};
    QPushButton* reverse = nullptr;
    QPushButton* gradient = nullptr;
    std::array<int, kColourComponents> shown{};  // what the sliders showed before a move
};

CustomPaletteEditor& editor(CustomPage& p) {
    return p.cs.customPaletteEditor;
}

// A reference into the store, so an operation given this palette changes the edited display itself
// and there is no copy to write back.
CustomPalette& custom(CustomPage& p) {
    return storePalette(p.cs.store).custom;
}

// The page refresh: buttons that need a run, the masks, the sliders, the grid.
void refresh(CustomPage& p) {
    const CustomPaletteEditor& ed = editor(p);
    // Reverse and Gradient work on a run of entries; with a count of 0 or 1 both buttons are
    // disabled.
    const bool run = selectedRun(ed).count > 1;
    p.reverse->setEnabled(run);
    p.gradient->setEnabled(run);
    const CustomColor c = sliderColour(ed, custom(p));
    const int colour[kColourComponents] = {c.red, c.green, c.blue};
    for (int k = 0; k < kColourComponents; ++k) {
        {
            // Without the blocker, setChecked would emit toggled, whose handler calls refresh
            // again.
            const QSignalBlocker quiet(p.masks[size_t(k)]);
            p.masks[size_t(k)]->setChecked(ed.mask[size_t(k)]);
        }
        QSlider* s = p.sliders[size_t(k)];
        // A checked mask locks its component: the slider still shows the value but cannot be
        // moved.
        s->setEnabled(!ed.mask[size_t(k)]);
        // Without the blocker, setValue would reach slidersMoved, and merely showing another
        // selection would change colours and mark the display modified.
        const QSignalBlocker quiet(s);
        s->setValue(colour[k]);
        // Sets the starting point for the next move, which slidersMoved passes on together with
        // the new positions.
        p.shown[size_t(k)] = colour[k];
    }
    p.grid->update();
}

// After an operation: the page and the grid show it, the display is modified.
void changed(CustomPage& p) {
    refresh(p);
    markDisplayModified(p.cs, true);
}

// Runs on a slider's valueChanged. The positions of all three are read, because moveColourSliders
// takes the complete colour before and after the move.
void slidersMoved(CustomPage& p, QSlider* moved) {
    std::array<int, kColourComponents> now{};
    for (int k = 0; k < kColourComponents; ++k)
        now[size_t(k)] = p.sliders[size_t(k)]->value();
    moveColourSliders(editor(p), custom(p), p.shown, now);
    // The next move has to start from here. When a drag goes from 100 to 120 and on to 125, the
    // second call must pass 120 and 125, not 100 and 125.
    p.shown = now;
    // A step by key or wheel is a drag of its own.
    if (!moved->isSliderDown())
        endColourSliderDrag(editor(p));
    p.grid->update();
    markDisplayModified(p.cs, true);
}

void importFile(CustomPage& p) {
    FileDialogRequest request;
    request.caption = QStringLiteral("Open");
    request.filters = {QStringLiteral("*.PAL (*.PAL *.pal)")};
    const QStringList chosen = chooseOpenFiles(p.cs, p.page, request);
    if (chosen.isEmpty())
        return;
    // Only the first chosen file is read. A cancelled dialog or a failed import returns before
    // changed(), so neither marks the display modified.
    if (!importCustomPalette(editor(p), custom(p), chosen.front().toStdString())) {
        configBeep(p.cs);
        return;
    }
    changed(p);
}

void exportFile(CustomPage& p) {
    FileDialogRequest request;
    request.caption = QStringLiteral("Save As");
    request.fileName = QStringLiteral("Scratch.PAL");
    request.filters = {QStringLiteral("*.PAL (*.PAL *.pal)")};
    const QString chosen = chooseSaveFile(p.cs, p.page, request);
    // The question about replacing a file comes before anything is written, and a No ends the
    // export just as a cancelled dialog does. Exporting leaves the modified flag alone, since the
    // display stays as it was.
    if (chosen.isEmpty() || !confirmReplace(p.cs, p.page, chosen))
        return;
    if (!writePaletteFile(chosen.toStdString(), custom(p)))
        configBeep(p.cs);
}

// Position and width are in dialog units, and the height is fixed at 14. The page is the
// connection's context, so the handler goes away with it.
QPushButton* button(CustomPage& p, int id, const char* text, int x, int y, int width,
                    std::function<void()> run) {
    auto* b = makeControl<QPushButton>(p.page, id, QString::fromLatin1(text));
    b->setGeometry(dialogUnitRect(*p.page, x, y, width, 14));
    QObject::connect(b, &QPushButton::clicked, p.page, std::move(run));
    return b;
}

void makeGrid(std::shared_ptr<CustomPage> p) {
    p->grid = new PaletteGridWidget(p->page);
    p->grid->setObjectName(controlName(kGrid));
    p->grid->setGeometry(dialogUnitRect(*p->page, 4, 4, 212, 150));
    p->grid->editor = &p->cs.customPaletteEditor;
    p->grid->palette = &custom(*p);
    // A plain pointer is enough for the callbacks, because the mask and slider connections keep
    // the struct alive as long as the page.
    CustomPage* page = p.get();
    // Pressing and dragging only repaint the grid; the sliders and the run buttons follow on
    // release, when refresh runs.
    p->grid->pressed = [page](int hit) {
        pressPaletteGrid(editor(*page), hit);
        page->grid->update();
    };
    p->grid->dragged = [page](int hit) {
        dragPaletteGrid(editor(*page), hit);
        page->grid->update();
    };
    p->grid->released = [page] {
        // The release also finishes a pending "Copy To" or "Merge To". Only then is the result
        // true and the display marked modified; selecting entries alone is not a change.
        const bool copied = releasePaletteGrid(editor(*page), custom(*page));
        refresh(*page);
        if (copied)
            markDisplayModified(page->cs, true);
    };
}

void makeSliders(std::shared_ptr<CustomPage> p) {
    for (int k = 0; k < kColourComponents; ++k) {
        // The rows start at 160, 174 and 188 dialog units, which leaves 2 units between controls
        // that are 12 high.
        const int y = 160 + 14 * k;
        auto* mask =
            makeControl<QCheckBox>(p->page, kMaskIds[k], QString::fromLatin1(kMaskTexts[k]));
        mask->setGeometry(dialogUnitRect(*p->page, 4, y, 40, 12));
        auto* slider = makeControl<QSlider>(p->page, kSliderIds[k], Qt::Horizontal);
        slider->setRange(0, 255);
        slider->setGeometry(dialogUnitRect(*p->page, 46, y, 170, 12));
        p->masks[size_t(k)] = mask;
        p->sliders[size_t(k)] = slider;
        // A mask belongs to the editor's state and not to the display, so toggling it refreshes
        // the page without setting the modified flag.
        QObject::connect(mask, &QCheckBox::toggled, p->page, [p, k](bool on) {
            editor(*p).mask[size_t(k)] = on;
            refresh(*p);
        });
        QObject::connect(slider, &QSlider::valueChanged, p->page,
                         [p, slider] { slidersMoved(*p, slider); });
        // Ends a drag made with the mouse. Keys and the wheel cause no release signal, which is
        // why slidersMoved ends those steps itself.
        QObject::connect(slider, &QSlider::sliderReleased, p->page,
                         [p] { endColourSliderDrag(editor(*p)); });
    }
}

void makeButtons(std::shared_ptr<CustomPage> p) {
    CustomPage* page = p.get();
    Framework& fw = p->cs.fw;
    // The operations in the first column, the run operations and files in the second.
    const auto op = [page](auto run) {
        // Turns an operation on editor and palette into a click handler that always finishes with
        // changed(). The buttons made with it therefore refresh the page and set the modified flag
        // whatever the operation did.
        return [page, run] {
            run(editor(*page), custom(*page));
            changed(*page);
        };
    };
    button(*p, kRandomButton, "R&andom", 222, 4, 50,
           op([&fw](auto& ed, auto& c) { randomCustomPalette(ed, c, fw); }));
    p->gradient = button(*p, kGradientButton, "&Gradient", 222, 20, 50,
                         op([](auto& ed, auto& c) { gradientCustomPalette(ed, c); }));
    button(*p, kSmoothButton, "&Smooth", 222, 36, 50,
           op([](auto& ed, auto& c) { smoothCustomPalette(ed, c); }));
    button(*p, kRoughButton, "R&ough", 222, 52, 50,
           op([&fw](auto& ed, auto& c) { roughenCustomPalette(ed, c, fw); }));
    button(*p, kNegativeButton, "&Negative", 222, 68, 50,
           op([](auto& ed, auto& c) { negativeCustomPalette(ed, c); }));
    button(*p, kShiftButton, "S&hift", 222, 84, 50,
           op([](auto& ed, auto& c) { shiftCustomPalette(ed, c); }));
    p->reverse = button(*p, kReverseButton, "&Reverse", 222, 100, 50,
                        op([](auto& ed, auto& c) { reverseCustomPalette(ed, c); }));
    // Copy and merge share one function, and the last argument selects merging. The click only
    // begins the operation; releasePaletteGrid completes it once a target has been picked in the
    // grid.
    button(*p, kCopyButton, "&Copy To", 276, 4, 48,
           op([](auto& ed, auto& c) { beginCopyTo(ed, c, false); }));
    button(*p, kMergeButton, "&Merge To", 276, 20, 48,
           op([](auto& ed, auto& c) { beginCopyTo(ed, c, true); }));
    button(*p, kStencilButton, "S&tencil", 276, 36, 48,
           op([](auto& ed, auto&) { stencilSelection(ed, true); }));
    button(*p, kUnstencilButton, "Un-Stenci&l", 276, 52, 48,
           op([](auto& ed, auto&) { stencilSelection(ed, false); }));
    button(*p, kUndoButton, "&Undo", 276, 68, 48,
           op([](auto& ed, auto& c) { undoCustomPalette(ed, c); }));
    button(*p, kImportButton, "&Import", 276, 100, 48, [page] { importFile(*page); });
    button(*p, kExportButton, "&Export", 276, 116, 48, [page] { exportFile(*page); });
    button(*p, kTestButton, "Test Palette Settings", 222, 172, 102,
           [page] { startTestRun(page->cs); });
    button(*p, kHelpButton, "Help", 222, 188, 102,
           [page] { showHelp(page->cs, page->page, kHelpCustomPalette); });
}

}  // namespace

ChildPage makeCustomPalettePage(ConfigState& cs, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("DLGCUSTOMPALETTE"));
    page->hide();
    auto p = std::make_shared<CustomPage>(CustomPage{.cs = cs, .page = page});
    // The editor's state is kept in cs and serves one page after another, so it is opened on the
    // current palette before any control reads it.
    openCustomPaletteEditor(cs.customPaletteEditor, custom(*p));
    makeGrid(p);
    makeSliders(p);
    makeButtons(p);
    page->setMinimumSize(dialogUnitRect(*page, 0, 0, 328, 206).size());
    // Must follow the three make functions: refresh uses the grid, the sliders, the masks and the
    // two run buttons without testing them for null.
    refresh(*p);
    page->show();

    ChildPage child;
    child.widget = page;
    // The grid shows the custom palette again (another page may have changed it); this also
    // keeps the page's state as long as the page.
    child.activated = [p] { refresh(*p); };
    return child;
}

}  // namespace vivix
