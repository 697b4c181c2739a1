/*
 * Tests of how a display's sequence of items is read from and written to the "Sequencer" section
 * of a .VVX file. A test writes such a file by hand into the folder from useFolder, loads it by
 * name and looks at the sequence in store.display. Two tests also save the display and compare the
 * section's lines, which shows what the file holds independently of the loader.
 */
#include "store/sequence_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "store/saved_displays.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

struct SequenceStoreTest : StoreFixture {
    // Static because the beep hook is a lambda without captures and can't reach the fixture
    // object; the constructor therefore resets it for each test.
    static inline int beeps = 0;
    SequenceStoreTest() {
        beeps = 0;
        store.hooks.beep = [](void*) { ++beeps; };
    }
};

TEST_F(SequenceStoreTest, ItemTimingsFallBackToSixteenSecondsWithClearing) {
    const std::string folder = useFolder();
    // Number n names item n, and nA holds its seconds and clearing flag. "30" leaves the flag at
    // 1, an absent 1A gives 16 and 1, "x 0" gives 16 and 1 with its 0 ignored, and "23-91" splits
    // at the minus sign into 23 and -91.
    writeFileAtomic(folder + "/Seq.VVX",
                    std::string("[Header]\nMagic=1\n[Bezier]\nUsed=1\n"
                                "[Sequencer]\nUsed=1\nSeqItems=5\nOrderedPlay=1\n"
                                "0=Thirty\n0A=30\n1=Plain\n2=Both\n2A=5 0\n3A=x 0\n4A=23-91\n"));
    ASSERT_EQ(1, loadDisplay(store, "Seq"));
    EXPECT_EQ(0, count(kModuleBezier));  // a Sequencer display holds the Sequencer alone
    const auto& items = store.display.sequenceItems;
    ASSERT_EQ(5u, items.size());
    EXPECT_EQ(1, store.display.orderedPlay);
    const struct {
        const char* name;
        int32_t seconds, clearFirst;
    } expected[] = {
        {"Thirty", 30, 1}, {"Plain", 16, 1}, {"Both", 5, 0}, {"", 16, 1}, {"", 23, -91}};
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_STREQ(expected[n].name, items[n].displayName) << n;
        EXPECT_EQ(expected[n].seconds, items[n].seconds) << n;
        EXPECT_EQ(expected[n].clearFirst, items[n].clearFirst) << n;
    }

    // Written back after "Used" and read again the same.
    ASSERT_TRUE(saveDisplay(store, "Seq2"));
    // Defaults are written out in full, and the flag is written unsigned: -91 becomes 4294967296 -
    // 91 = 4294967205, which must come back as -91.
    EXPECT_EQ((std::vector<std::string>{"Used=1", "SeqItems=5", "OrderedPlay=1", "0=Thirty",
                                        "0A=30 1", "1=Plain", "1A=16 1", "2=Both", "2A=5 0",
                                        "3=", "3A=16 1", "4=", "4A=23 4294967205"}),
              getProfileSection("Sequencer", folder + "/Seq2.VVX"));
    ASSERT_EQ(1, loadDisplay(store, "Seq2"));
    EXPECT_EQ(-91, store.display.sequenceItems[4].clearFirst);
}

TEST_F(SequenceStoreTest, NoItemsBeepsAndKeepsTheSequence) {
    const std::string folder = useFolder();
    store.display.sequenceItems.assign(2, SequenceItem{});
    std::strcpy(store.display.sequenceItems[1].displayName, "Kept");
    store.display.sequencePosition = 1;
    writeFileAtomic(folder + "/None.VVX",
                    std::string("[Header]\nMagic=1\n[Sequencer]\nUsed=1\nSeqItems=0\n"));
    // The load still succeeds; the beep is the only sign that the old sequence was kept.
    EXPECT_EQ(1, loadDisplay(store, "None"));
    EXPECT_EQ(1, beeps);
    ASSERT_EQ(2u, store.display.sequenceItems.size());
    EXPECT_STREQ("Kept", store.display.sequenceItems[1].displayName);

    // An empty sequence is not written.
    ASSERT_TRUE(saveDisplay(store, "Empty"));
    // The same file is saved twice, so the item lines of the first save must be gone after the
    // second.
    store.display.sequenceItems.clear();
    ASSERT_TRUE(saveDisplay(store, "Empty"));
    EXPECT_EQ(std::vector<std::string>{"Used=1"},
              getProfileSection("Sequencer", folder + "/Empty.VVX"));
}

TEST_F(SequenceStoreTest, ACountBeyondWhatTheSectionHoldsIsCut) {
    const std::string folder = useFolder();
    writeFileAtomic(folder + "/Huge.VVX",
                    std::string("[Header]\nMagic=1\n[Sequencer]\nUsed=1\nSeqItems=-1\n0=Only\n"));
    ASSERT_EQ(1, loadDisplay(store, "Huge"));
    // The section has three lines, Used, SeqItems and 0, so three is the most items it could
    // describe, whatever the count says.
    ASSERT_LE(store.display.sequenceItems.size(), 3u);
    EXPECT_STREQ("Only", store.display.sequenceItems[0].displayName);
    EXPECT_EQ(0u, store.display.sequencePosition);
}

}  // namespace
}  // namespace vivix::test
