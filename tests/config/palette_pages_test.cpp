// The standard palette page (one channel or all three, Ctrl for all three) and the custom palette
// page (grid selection, operations on the edited palette, palette files), inside the editor.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include "editor_fixture.h"
#include "palette/palette_engine.h"
#include "palette/palette_file.h"
#include "palette/palette_grid.h"

namespace vivix::test {
namespace {

struct PalettePageTest : EditorFixture {
    PaletteSettings& palette() { return cs.fw.palette->settings; }
    PaletteControl& pc(int channel, int k) {
        return palette().controls[size_t(channel)][size_t(k)];
    }
    template <class T>
    T* pal(int id) {
        return control<T>("DLGPALETTE", id);
    }
    void openStandard() {
        choose(QStringLiteral("Standard"));
        ASSERT_NE(page("DLGPALETTE"), nullptr);
    }
    void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(PalettePageTest, AllOrCtrlChangesEveryChannelAndOtherwiseOnlyTheChosenOne) {
    openStandard();
    // "All": the Brightness slider moves Scale in every channel.
    pal<QRadioButton>(1306)->click();
    EXPECT_EQ(cs.paletteChannel, 3);
    pal<QSlider>(kValueSliderBlock + kPaletteScale)->setValue(50);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(pc(c, kPaletteScale).value, 50) << c;
    EXPECT_TRUE(cs.displayModified);

    // "Green" with and without Ctrl: Coarse for all three, then for green alone.
    pal<QRadioButton>(1304)->click();
    ctrl = true;
    pal<QRadioButton>(1310)->click();
    EXPECT_EQ(palette().effect, (std::array<int32_t, 3>{3, 3, 3}));
    ctrl = false;
    pal<QRadioButton>(1308)->click();
    EXPECT_EQ(palette().effect, (std::array<int32_t, 3>{3, 4, 3}));
    // Green's own slider alone.
    pal<QSlider>(kValueSliderBlock + kPaletteIntensity)->setValue(150);
    EXPECT_EQ(pc(1, kPaletteIntensity).value, 150);
    EXPECT_EQ(pc(0, kPaletteIntensity).value, 100);

    // Typing with Ctrl held and "Red" chosen changes red only; a number past the limits is kept
    // to them.
    pal<QRadioButton>(1303)->click();
    EXPECT_EQ(pal<QSlider>(kValueSliderBlock + kPaletteIntensity)->value(), 100) << "red shown";
    ctrl = true;
    type(pal<QLineEdit>(kValueBoxBlock + kPaletteDirection), QStringLiteral("77"));
    ctrl = false;
    EXPECT_EQ(pc(0, kPaletteDirection).value, 50);
    EXPECT_EQ(pc(1, kPaletteDirection).value, 1);
    EXPECT_EQ(pc(2, kPaletteDirection).value, 1);
    EXPECT_EQ(pal<QLineEdit>(kValueBoxBlock + kPaletteDirection)->text(), QStringLiteral("50"));
    // With "All" typing reaches every channel.
    pal<QRadioButton>(1306)->click();
    type(pal<QLineEdit>(kValueBoxBlock + kPaletteDirection), QStringLiteral("-4"));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(pc(c, kPaletteDirection).value, -4) << c;

    // A source chosen for red alone, and shown for red.
    pal<QRadioButton>(1303)->click();
    QComboBox* source = pal<QComboBox>(kSourceListBlock + kPaletteMorphRate);
    source->activated(source->findData(2));  // "Oscillate"
    EXPECT_EQ(pc(0, kPaletteMorphRate).source, 2);
    EXPECT_EQ(pc(1, kPaletteMorphRate).source, 1);
    EXPECT_TRUE(
        pal<QSpinBox>(kSenseSpinnerBlock + kPaletteMorphRate)->isVisibleTo(page("DLGPALETTE")));
}

TEST_F(PalettePageTest, CycleRateSenseWorksAndResetKeepsTheEffects) {
    openStandard();
    QComboBox* source = pal<QComboBox>(kSourceListBlock + kPaletteCycleRate);
    EXPECT_EQ(source->count(), 2) << "not animatable: Set and Random";
    QSpinBox* sense = pal<QSpinBox>(kSenseSpinnerBlock + kPaletteCycleRate);
    sense->setValue(9);
    EXPECT_EQ(pc(0, kPaletteCycleRate).sense, 9);
    sense->setValue(0);
    EXPECT_EQ(pc(0, kPaletteCycleRate).sense, 1) << "kept to 1..10";
    EXPECT_EQ(sense->value(), 1);

    pal<QRadioButton>(1071)->click();  // Custom for red
    pal<QSlider>(kValueSliderBlock + kPaletteScale)->setValue(20);
    QTest::mouseClick(pal<QPushButton>(1087), Qt::LeftButton);
    EXPECT_EQ(pc(0, kPaletteScale).value, 100);
    EXPECT_EQ(pal<QSlider>(kValueSliderBlock + kPaletteScale)->value(), 100);
    EXPECT_EQ(palette().effect[0], kEffectCustom);
    EXPECT_TRUE(pal<QRadioButton>(1071)->isChecked());

    // The boxes write in the channel's colour: dark green for green.
    pal<QRadioButton>(1304)->click();
    EXPECT_EQ(pal<QLineEdit>(kValueBoxBlock + kPaletteScale)->palette().color(QPalette::Text),
              QColor(0, 128, 0));
}

struct CustomPageTest : PalettePageTest {
    CustomPalette& custom() { return palette().custom; }
    QWidget* grid() { return control<QWidget>("DLGCUSTOMPALETTE", 1018); }
    QPoint cellCentre(int entry) {
        const GridCell c = paletteGridCell(grid()->width(), grid()->height(), entry);
        return QPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2);
    }
    void dragSelect(int from, int to) {
        QTest::mousePress(grid(), Qt::LeftButton, {}, cellCentre(from));
        QTest::mouseMove(grid(), cellCentre(to));
        QTest::mouseRelease(grid(), Qt::LeftButton, {}, cellCentre(to));
    }
    void click(int id) {
        QTest::mouseClick(control<QPushButton>("DLGCUSTOMPALETTE", id), Qt::LeftButton);
    }
    void openCustom() {
        choose(QStringLiteral("Custom"));
        ASSERT_NE(page("DLGCUSTOMPALETTE"), nullptr);
        grid()->resize(320, 240);
    }
};

TEST_F(CustomPageTest, GridSelectionAndOperationsWorkOnTheEditedPalette) {
    openCustom();
    custom()[10] = CustomColor{0, 0, 0, 1};
    custom()[20] = CustomColor{255, 255, 255, 1};
    dragSelect(10, 20);
    EXPECT_EQ(selectedRun(cs.customPaletteEditor).first, 10);
    EXPECT_EQ(selectedRun(cs.customPaletteEditor).last, 20);
    EXPECT_TRUE(control<QPushButton>("DLGCUSTOMPALETTE", 1002)->isEnabled());
    EXPECT_EQ(control<QSlider>("DLGCUSTOMPALETTE", 1000)->value(), 128) << "a run shows 128";
    EXPECT_FALSE(cs.displayModified);
    click(1002);  // Gradient
    EXPECT_EQ(custom()[15], (CustomColor{127, 127, 127, 1}));
    EXPECT_TRUE(cs.displayModified);
    click(1013);  // Undo
    EXPECT_NE(custom()[15], (CustomColor{127, 127, 127, 1}));

    // One entry: Gradient and Reverse need a run; the sliders show and set its colour; a mask
    // disables its slider.
    dragSelect(30, 30);
    EXPECT_FALSE(control<QPushButton>("DLGCUSTOMPALETTE", 1002)->isEnabled());
    EXPECT_FALSE(control<QPushButton>("DLGCUSTOMPALETTE", 1015)->isEnabled());
    EXPECT_EQ(control<QSlider>("DLGCUSTOMPALETTE", 1003)->value(), custom()[30].green);
    control<QSlider>("DLGCUSTOMPALETTE", 1004)->setValue(7);
    EXPECT_EQ(custom()[30].blue, 7);
    control<QCheckBox>("DLGCUSTOMPALETTE", 1303)->click();
    EXPECT_TRUE(cs.customPaletteEditor.mask[0]);
    EXPECT_FALSE(control<QSlider>("DLGCUSTOMPALETTE", 1000)->isEnabled());

    // Copy To: the next selection receives the run.
    control<QCheckBox>("DLGCUSTOMPALETTE", 1303)->click();
    dragSelect(0, 1);
    const CustomColor first = custom()[0], second = custom()[1];
    click(1005);
    dragSelect(100, 103);
    EXPECT_EQ(custom()[100], first);
    EXPECT_EQ(custom()[101], first);
    EXPECT_EQ(custom()[102], second);
    EXPECT_EQ(custom()[103], second);

    // The editor's state outlives its page.
    choose(QStringLiteral("Standard"));
    openCustom();
    EXPECT_EQ(selectedRun(cs.customPaletteEditor).first, 100);
}

TEST_F(CustomPageTest, PaletteFilesExportAndImportAndDamagedOnesChangeNothing) {
    openCustom();
    const std::string path = temp.path + "/mine.PAL";
    saveAnswer = QString::fromStdString(path);
    click(1007);  // Export
    ASSERT_EQ(dialogRequests.size(), 1u);
    EXPECT_EQ(dialogRequests[0].fileName, QStringLiteral("Scratch.PAL"));
    const CustomPalette exported = custom();
    std::string written;
    ASSERT_TRUE(readFile(path, written));
    EXPECT_EQ(written.size(), 952u);

    dragSelect(0, 235);
    click(1012);  // Negative
    ASSERT_NE(custom(), exported);
    const CustomPalette negative = custom();
    markDisplayModified(cs, false);

    // A cut file beeps and changes nothing.
    std::string bytes;
    readFile(path, bytes);
    writeFileAtomic(temp.path + "/cut.PAL", bytes.substr(0, 600));
    openAnswer = {QString::fromStdString(temp.path + "/cut.PAL")};
    click(1006);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(custom(), negative);
    EXPECT_FALSE(cs.displayModified);

    openAnswer = {QString::fromStdString(path)};
    click(1006);
    EXPECT_EQ(custom(), exported);
    EXPECT_TRUE(cs.displayModified);
    click(1013);
    EXPECT_EQ(custom(), negative) << "an import is undone like any operation";

    // Export onto an existing file asks first.
    answer = false;
    click(1007);
    EXPECT_EQ(questions, std::vector<std::string>{"Confirm Save As"});
    CustomPalette onDisk;
    ASSERT_TRUE(readPaletteFile(path, onDisk));
    EXPECT_EQ(onDisk, exported);
}

}  // namespace
}  // namespace vivix::test
