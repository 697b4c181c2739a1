// The module settings page, generated from what a kind declares: Bezier's rows, paging, typed
// values, sources, sense and Reset.
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <memory>

#include "config/module_page.h"
#include "config/page_controls.h"
#include "config_fixture.h"
#include "framework/control_source.h"
#include "framework/module_lists.h"

namespace vivix::test {
namespace {

// Each test starts with a single Bezier module in cs.fw and a settings page built for it under the
// editor widget. Tests change the module directly and call fillModulePage to bring the page up to
// date, or work the page's controls and read the module's arrays, which are indexed by slot.
struct ModulePageFixture : ::testing::Test, ConfigEnv {
    ModuleInstance* bezier = nullptr;
    QWidget editor;
    std::unique_ptr<ModulePage> page;

    void SetUp() override {
        ASSERT_TRUE(started);
        // Emptying the lists first makes this Bezier module the head of its list and the only
        // module, which the Test button's check at the end relies on.
        freeAllModuleLists(cs.fw);
        bezier = addModuleInstance(cs.fw, kModuleBezier);
        ASSERT_NE(bezier, nullptr);
        page.reset(createModulePage(cs, &editor, *bezier));
        ASSERT_NE(page, nullptr);
        // Shown only after the page is built, because Qt leaves a child hidden when it is created
        // under a parent that is already visible.
        editor.show();
    }
    // The page goes while the editor and the module it edits are still there.
    void TearDown() override { page.reset(); }

    // An id is either a fixed number, such as 1086, or a block base plus a slot: kValueBoxBlock +
    // 3 is the value box of slot 3.
    template <class T>
    T* control(int id) {
        return pageControl<T>(page.get(), id);
    }
    // Types into a box and leaves it.
    void type(int id, const QString& text) {
        QLineEdit* box = control<QLineEdit>(id);
        box->setFocus();
        // With the old text selected, the first key replaces it; otherwise the new characters
        // would be added to the old number.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Gives the lowest declared slot whose animatable flag matches, or -1 when there is none, so
    // callers assert the result before using it as an index.
    int firstSlot(bool animatable) {
        for (int s = 0; s < kControlSlotCount; ++s)
            if (bezier->declared[s] && (bezier->animatable[s] != 0) == animatable)
                return s;
        return -1;
    }
};

TEST_F(ModulePageFixture, OneRowPerDeclaredControlAndNoOther) {
    EXPECT_EQ(page->objectName().toStdString(), "DLGMODULE");
    int declared = 0;
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        const bool has = bezier->declared[slot] != 0;
        declared += has;
        // Checked both ways: a declared slot has a control in all ten blocks, even those its
        // present source keeps hidden, and an undeclared slot has none.
        for (int block : {kValueSliderBlock, kValueBoxBlock, kSenseSpinnerBlock, kSenseBoxBlock,
                          kSourceListBlock, kLowSliderBlock, kHighSliderBlock, kLowBoxBlock,
                          kHighBoxBlock, kLabelBlock})
            EXPECT_EQ(page->findChild<QWidget*>(controlName(block + slot)) != nullptr, has)
                << "slot " << slot << " block " << block;
        if (has) {
            EXPECT_EQ(control<QLabel>(kLabelBlock + slot)->text().toStdString(),
                      bezier->controlName[slot]);
        }
    }
    // Counting by type also catches a combo box whose name fits no slot, which the lookups by name
    // would miss.
    EXPECT_EQ(int(page->findChildren<QComboBox*>().size()), declared);
    EXPECT_EQ(control<QPushButton>(1086)->text().toStdString(), "Test Bezier Settings");
    EXPECT_EQ(control<QPushButton>(1087)->text().toStdString(), "Reset Bezier Controls");
    EXPECT_EQ(control<QWidget>(1038)->property("title").toString().toStdString(),
              " Current settings for the Bezier module: ");
}

// The longest names (Random's "Maximum at once") were cut at their start by a right-aligned
// column too narrow for this platform's font.
TEST_F(ModulePageFixture, EveryKindsControlNamesFitTheirColumn) {
    for (int kind = 0; kind < kModuleKindCount; ++kind) {
        ModuleInstance* m = kind == kModuleSequencer ? nullptr : addModuleInstance(cs.fw, kind);
        if (m == nullptr)
            continue;  // not built in, or edited on the Sequencer page
        std::unique_ptr<ModulePage> p(createModulePage(cs, &editor, *m));
        ASSERT_NE(p, nullptr) << kind;
        for (int slot = 0; slot < kControlSlotCount; ++slot) {
            if (!m->declared[slot])
                continue;
            QLabel* label = pageControl<QLabel>(p.get(), kLabelBlock + slot);
            ASSERT_NE(label, nullptr);
            // Measured in the label's own font, so the check follows whatever font the platform
            // supplies. A text exactly as wide as its label still fits.
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                << m->controlName[slot];
        }
    }
}

TEST_F(ModulePageFixture, PagesOfTenRowsTurnWithTheSpinner) {
    // The number of pages follows the highest declared slot, not how many are declared. With h at
    // 31 there are 31 / 10 + 1 = 4 pages, and settingsPage runs from 0 to 3 while the label counts
    // from 1.
    const int h = highestDeclaredSlot(*bezier);
    ASSERT_GE(h, 10) << "Bezier declares Draw Start and Draw Stop in slots 30 and 31";
    auto* label = control<QLabel>(1320);
    EXPECT_TRUE(label->isVisibleTo(page.get()));
    EXPECT_EQ(label->text(), QStringLiteral("Page 1 of %1").arg(h / 10 + 1));
    auto* up = page->findChild<QToolButton*>(QStringLiteral("1319.up"));
    auto* down = page->findChild<QToolButton*>(QStringLiteral("1319.down"));
    QTest::mouseClick(up, Qt::LeftButton);  // up is the previous page: none before the first
    EXPECT_EQ(bezier->settingsPage, 0);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(bezier->settingsPage, 1);
    EXPECT_EQ(label->text(), QStringLiteral("Page 2 of %1").arg(h / 10 + 1));
    for (int slot = 0; slot < kControlSlotCount; ++slot)
        if (bezier->declared[slot]) {
            // The second page holds slots 10 to 19. isVisibleTo asks whether the page itself hides
            // the label, whatever the state of the windows above it.
            EXPECT_EQ(control<QLabel>(kLabelBlock + slot)->isVisibleTo(page.get()), slot / 10 == 1)
                << slot;
        }
    // More clicks than there are pages left: with h at 31, settingsPage goes from 1 to 3 and must
    // stay there.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(bezier->settingsPage, h / 10);
}

TEST_F(ModulePageFixture, TypedValuesAreClampedAndNonsenseIsPutBack) {
    const int slot = firstSlot(true);
    ASSERT_GE(slot, 0);
    // The module is changed behind the page's back here, so the page has to be filled again before
    // its controls are used.
    bezier->source[slot] = kSourceSet;
    fillModulePage(*page);
    const int32_t max = bezier->maximum[slot];
    // Widened to 64 bits so that adding 500 cannot overflow when the maximum is near the int32_t
    // limit. With a maximum of 100, 600 is typed and 100 is kept.
    type(kValueBoxBlock + slot, QString::number(int64_t(max) + 500));
    EXPECT_EQ(bezier->value[slot], max);
    EXPECT_EQ(control<QLineEdit>(kValueBoxBlock + slot)->text(), QString::number(max));
    EXPECT_EQ(control<QSlider>(kValueSliderBlock + slot)->value(), max);
    EXPECT_TRUE(cs.displayModified);

    type(kValueBoxBlock + slot, QStringLiteral("abc"));
    EXPECT_EQ(bezier->value[slot], max);
    EXPECT_EQ(control<QLineEdit>(kValueBoxBlock + slot)->text(), QString::number(max));

    // The slider stands at the maximum after the typing above, so moving it to a lower minimum is
    // a real change; Qt does not emit valueChanged for an equal value.
    control<QSlider>(kValueSliderBlock + slot)->setValue(bezier->minimum[slot]);
    EXPECT_EQ(bezier->value[slot], bezier->minimum[slot]);
    EXPECT_EQ(control<QLineEdit>(kValueBoxBlock + slot)->text(),
              QString::number(bezier->minimum[slot]));
}

TEST_F(ModulePageFixture, SourcesShowTheirControlsAndSenseStaysWithinOneToTen) {
    const int slot = firstSlot(true);
    const int fixed = firstSlot(false);
    ASSERT_GE(slot, 0);
    ASSERT_GE(fixed, 0);
    EXPECT_EQ(control<QComboBox>(kSourceListBlock + slot)->count(), kControlSourceCount);
    EXPECT_EQ(control<QComboBox>(kSourceListBlock + fixed)->count(), 2);

    // The range ends are set to the slot's own limits, giving the Low and High sliders known
    // values to show once a ranged source is chosen.
    bezier->rangeLo[slot] = bezier->minimum[slot];
    bezier->rangeHi[slot] = bezier->maximum[slot];
    fillModulePage(*page);
    auto* source = control<QComboBox>(kSourceListBlock + slot);
    auto visible = [&](int block) {
        return control<QWidget>(block + slot)->isVisibleTo(page.get());
    };
    source->setCurrentIndex(source->findData(int(kSourceRandom)));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    source->activated(source->currentIndex());
    EXPECT_EQ(bezier->source[slot], kSourceRandom);
    EXPECT_FALSE(visible(kValueSliderBlock));
    EXPECT_TRUE(visible(kLowSliderBlock));
    EXPECT_TRUE(visible(kHighSliderBlock));
    EXPECT_FALSE(visible(kSenseSpinnerBlock));
    EXPECT_EQ(control<QSlider>(kLowSliderBlock + slot)->value(), bezier->rangeLo[slot]);
    EXPECT_EQ(control<QSlider>(kHighSliderBlock + slot)->value(), bezier->rangeHi[slot]);

    // An oscillating source brings out the sense spinner, which Random kept hidden.
    source->setCurrentIndex(source->findData(int(kSourceOscFast)));
    source->activated(source->currentIndex());
    EXPECT_TRUE(visible(kSenseSpinnerBlock));
    auto* sense = control<QSpinBox>(kSenseSpinnerBlock + slot);
    EXPECT_NE(page->findChild<QLineEdit*>(controlName(kSenseBoxBlock + slot)), nullptr);
    sense->setValue(10);
    // Steps past either end, up from 10 and down from 1, must leave both the spinner and the
    // module at that end.
    sense->stepUp();
    EXPECT_EQ(bezier->sense[slot], 10);
    sense->setValue(1);
    sense->stepDown();
    EXPECT_EQ(bezier->sense[slot], 1);
    EXPECT_EQ(sense->value(), 1);

    // A source the short list does not hold selects its first entry.
    bezier->source[fixed] = kSourceVolume;
    fillModulePage(*page);
    EXPECT_EQ(control<QComboBox>(kSourceListBlock + fixed)->currentIndex(), 0);
}

TEST_F(ModulePageFixture, ResetRestoresTheDeclaredDefaults) {
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        if (!bezier->declared[slot])
            continue;
        // Value, source and low range are all moved from where they were, so the checks after
        // Reset do not simply find untouched defaults.
        bezier->value[slot] = bezier->maximum[slot];
        bezier->source[slot] = kSourceRandom;
        bezier->rangeLo[slot] = bezier->maximum[slot];
    }
    // Puts the changed values on the page before the click. Without it the sliders could still
    // show the defaults, and the check of them would pass even if Reset did not refresh the page.
    fillModulePage(*page);
    QTest::mouseClick(control<QPushButton>(1087), Qt::LeftButton);
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        if (!bezier->declared[slot])
            continue;
        EXPECT_EQ(bezier->value[slot], bezier->defaultValue[slot]) << slot;
        EXPECT_EQ(bezier->source[slot], bezier->defaultSource[slot]) << slot;
        EXPECT_EQ(bezier->rangeLo[slot], bezier->defaultRangeLo[slot]) << slot;
        // The value slider is compared only where the default source is Set, the source that uses
        // a single value.
        if (bezier->source[slot] == kSourceSet) {
            EXPECT_EQ(control<QSlider>(kValueSliderBlock + slot)->value(),
                      bezier->defaultValue[slot]);
        }
    }
    EXPECT_TRUE(cs.displayModified);
}

TEST_F(ModulePageFixture, TestModuleRunsACopyAloneAndPutsTheDisplayBack) {
    ModuleInstance* second = addModuleInstance(cs.fw, kModuleBezier);
    ASSERT_NE(second, nullptr);
    // The new page is created before reset deletes the old one, so for a moment both exist. From
    // here the buttons belong to the second module.
    page.reset(createModulePage(cs, &editor, *second));
    struct Seen {
        int instances = 0;
        std::string name;
    };
    // The lambda below captures nothing and can still reach a static. Being static, it keeps its
    // contents between runs of the test, so it is cleared before use.
    static Seen seen;
    seen = {};
    // Takes the place of starting a saver and counts the modules the framework holds at that
    // moment. The display has two Bezier modules, so a count of 1 shows that only the tested one
    // was there.
    cs.store.hooks.startTestSaver = [](Store& store) {
        for (int k = 0; k < kModuleKindCount; ++k)
            for (ModuleInstance* m = store.framework->moduleLists[k]; m; m = m->next) {
                ++seen.instances;
                seen.name = m->name;
            }
        return true;
    };
    QTest::mouseClick(control<QPushButton>(1086), Qt::LeftButton);
    EXPECT_EQ(seen.instances, 1);
    EXPECT_EQ(seen.name, "Bezier");
    // Pointers are compared, not names: the same two objects must be back in their old order, not
    // copies of them.
    EXPECT_EQ(cs.fw.moduleLists[kModuleBezier], bezier);
    EXPECT_EQ(bezier->next, second);
}

}  // namespace
}  // namespace vivix::test
