// The Sequencer's page: the displays it offers, building the sequence row by row, and the saved
// sequence played by a saver in the page's order.
// The surface comes before Qt, whose "slots" keyword would otherwise meet a member of that name.
#include "platform/surface/draw_context.h"
#include "platform/surface/surface.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "editor_fixture.h"
#include "framework/controls.h"
#include "modules/builtin_kinds.h"
#include "palette/palette_engine.h"
#include "sequencing/random_play.h"
#include "sequencing/sequencing_kinds.h"
#include "store/saver_settings.h"

namespace vivix::test {
namespace {

// A saver's side of the same registry and folder: its own framework with the built-in kinds on a
// virtual clock and a small surface, the drawing start and the Random module's choices played
// by hand.
struct SaverSide {
    Clock clock;
    Framework fw;
    Store store;
    Surface surface;
    DrawContext dc;
    PaletteEngine* engine = nullptr;

    explicit SaverSide(Registry& registry) {
        initVirtualClock(clock, 5000);
        fw.clock = &clock;
        registerBuiltinKinds(fw);
        registerSequencingKinds(fw, &store);
        store.registry = &registry;
        store.framework = &fw;
        initSurface(surface, 48, 36);
        initDrawContext(dc, surface);
        fw.surfaceDc = &dc;
        fw.surfaceWidth = surface.width;
        fw.surfaceHeight = surface.height;
        engine = createPaletteEngine(fw, clock, nullptr);
        readSaverSettings(store);
    }
    ~SaverSide() {
        closeAll();
        freeAllModuleLists(fw);
        destroyPaletteEngine(engine);
    }
    void closeAll() {
        for (int k = 0; k < kModuleKindCount; ++k)
            for (ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next)
                if (m->entries.DoClose != nullptr)
                    m->entries.DoClose(m);
    }
    // The drawing start of a sequence display.
    void start() {
        convertSequencerDisplay(fw);
        for (int k = 0; k < kModuleKindCount; ++k)
            for (ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
                clampControlRanges(*m);
                m->entries.DoPreInitialize(m);
                m->entries.DoInitialize(m);
            }
    }
    RandomPlay& play() { return *randomPlayOf(fw); }
    int32_t holdLeft() { return int32_t(play().nextChoiceTick - tickCount(clock)); }
    // Moves past the time of the next choice and draws the Random module there.
    void nextChoice() {
        advanceClock(clock, play().nextChoiceTick - tickCount(clock) + 1);
        for (ModuleInstance* m = fw.moduleLists[kModuleRandom]; m != nullptr; m = m->next)
            drawInstanceFrame(*m, 1);
    }
};

struct SequencerPageTest : EditorFixture {
    template <class T>
    T* seq(int id) {
        return control<T>("DLGSEQUENCER", id);
    }
    QListWidget* available() { return seq<QListWidget>(1019); }
    QTreeWidget* rows() { return seq<QTreeWidget>(1018); }
    void pickAvailable(const char* name) {
        const auto found = available()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        available()->setCurrentItem(found.front());
    }
    void pickRow(int i) { rows()->setCurrentItem(rows()->topLevelItem(i)); }
    void click(int id) { QTest::mouseClick(seq<QPushButton>(id), Qt::LeftButton); }
    // The saved displays a sequence may play: all but the Random display of the first start.
    QStringList playable() {
        QStringList names;
        for (const std::string& name : listDisplayNames(cs.store))
            if (name != kRandomDisplayName)
                names << QString::fromStdString(name);
        return names;
    }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        for (int i = 0; i < rows()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = rows()->topLevelItem(i);
            out.push_back((r->text(0) + "|" + r->text(1) + "|" + r->text(2)).toStdString());
        }
        return out;
    }
    // A display of the Sequencer alone, its page open.
    void sequencerDisplay() {
        while (QTreeWidgetItem* item = treeItem(QStringLiteral("Random"))) {
            tree()->setCurrentItem(item);
            QTest::keyClick(tree(), Qt::Key_Delete);
        }
        ASSERT_TRUE(runMenu(kFirstKindCommand + kModuleSequencer));
        choose(QStringLiteral("Sequencer"));
        ASSERT_NE(page("DLGSEQUENCER"), nullptr);
    }
};

TEST_F(SequencerPageTest, SequenceBuiltOnThePagePlaysInTheSaverInItsOrder) {
    sequencerDisplay();
    // Displays that play others are not offered.
    QStringList offered;
    for (int i = 0; i < available()->count(); ++i)
        offered << available()->item(i)->text();
    EXPECT_EQ(offered, playable());
    ASSERT_TRUE(offered.contains(QStringLiteral("[D] Vortex")));
    EXPECT_FALSE(seq<QPushButton>(1020)->isEnabled());

    pickAvailable("[D] Vortex");
    EXPECT_EQ(seq<QLineEdit>(1024)->text(), QStringLiteral("[D] Vortex"));
    EXPECT_TRUE(seq<QPushButton>(1020)->isEnabled());
    EXPECT_FALSE(seq<QPushButton>(1340)->isEnabled());
    seq<QLineEdit>(1027)->setText(QStringLiteral("5"));
    click(1020);
    pickAvailable("[D] Bezier");
    seq<QLineEdit>(1027)->setText(QStringLiteral("7"));
    seq<QCheckBox>(1036)->click();  // not cleared
    click(1020);
    pickAvailable("[D] Pattern");
    const QPoint pattern = available()->visualItemRect(available()->currentItem()).center();
    QTest::mouseClick(available()->viewport(), Qt::LeftButton, {}, pattern);
    QTest::mouseDClick(available()->viewport(), Qt::LeftButton, {}, pattern);
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"[D] Vortex|5|Y", "[D] Bezier|7|N", "[D] Pattern|7|N"}));
    EXPECT_TRUE(cs.displayModified);
    // The last row goes up to the first place; a row chosen clears the other list's choice.
    pickRow(2);
    EXPECT_TRUE(available()->selectedItems().isEmpty());
    EXPECT_TRUE(seq<QPushButton>(1340)->isEnabled());
    EXPECT_FALSE(seq<QPushButton>(1020)->isEnabled());
    click(1340);
    click(1340);
    click(1340);  // not above the first place
    EXPECT_EQ(rows()->currentItem(), rows()->topLevelItem(0));
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"[D] Pattern|7|N", "[D] Vortex|5|Y", "[D] Bezier|7|N"}));
    if (!seq<QCheckBox>(1029)->isChecked())
        seq<QCheckBox>(1029)->click();
    const Display& d = cs.store.display;
    ASSERT_EQ(d.sequenceItems.size(), 3u);
    EXPECT_EQ(d.orderedPlay, 1);
    EXPECT_STREQ(d.sequenceItems[0].displayName, "[D] Pattern");
    EXPECT_EQ(d.sequenceItems[1].seconds, 5);
    EXPECT_EQ(d.sequenceItems[2].clearFirst, 0);

    saveAnswer = QString::fromStdString(savedFolder() + "/Show.VVX");
    QTest::mouseClick(editor<QPushButton>(1047), Qt::LeftButton);
    ASSERT_EQ(active(), "Show");

    // A saver plays it: Pattern 7 s, Vortex 5 s, Bezier 7 s, and round again.
    SaverSide saver(cs.registry);
    ASSERT_EQ(loadDisplay(saver.store, "Show"), 1);
    saver.start();
    ASSERT_EQ(saver.play().entries.size(), 3u);
    const struct {
        const char* name;
        int32_t holdMs;
    } steps[] = {
        {"[D] Pattern", 7000}, {"[D] Vortex", 5000}, {"[D] Bezier", 7000}, {"[D] Pattern", 7000}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(saver.store.display.name, s.name);
        EXPECT_EQ(saver.holdLeft(), s.holdMs);
        saver.nextChoice();
    }
}

TEST_F(SequencerPageTest, RemovingRowsAndAnEmptyListLeaveTheSequenceAsItWas) {
    sequencerDisplay();
    const QStringList names = playable();
    ASSERT_GE(names.size(), 3);
    click(3);  // All -->
    ASSERT_EQ(rows()->topLevelItemCount(), names.size());
    pickRow(1);
    click(1021);
    std::vector<std::string> kept;
    for (int i = 0; i < names.size(); ++i)
        if (i != 1)
            kept.push_back(names[i].toStdString() + "|16|Y");
    EXPECT_EQ(rowTexts(), kept);
    ASSERT_EQ(cs.store.display.sequenceItems.size(), kept.size());
    click(4);  // <-- All
    EXPECT_EQ(rows()->topLevelItemCount(), 0);
    EXPECT_EQ(cs.store.display.sequenceItems.size(), kept.size()) << "the previous sequence stays";

    // Leaving the Sequencer's page and coming back shows the sequence in force.
    choose(QStringLiteral("Palette"));
    choose(QStringLiteral("Sequencer"));
    EXPECT_EQ(rowTexts(), kept);
}

}  // namespace
}  // namespace vivix::test
