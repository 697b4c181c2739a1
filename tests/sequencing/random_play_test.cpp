// Random play: the Actv composition from the display's own instances, the display choice of Svd,
// Snd and sequences, the hold between choices, and the Sequencer's conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "modules/raster/cyclic.h"
#include "modules/vector/wipe.h"
#include "platform/surface/draw.h"
#include "sequencing/display_choice.h"
#include "sequencing_fixture.h"
#include "store/display_file.h"

namespace vivix::test {
namespace {

using RandomPlayTest = SequencingFixture;

// Builds one row for saveSequence; item("B", 7, 0) means display B for 7 seconds without a clear
// before it. snprintf cuts a name that is too long for displayName and still terminates it.
SequenceItem item(const char* name, int32_t seconds, int32_t clearFirst) {
    SequenceItem i;
    std::snprintf(i.displayName, sizeof i.displayName, "%s", name);
    i.seconds = seconds;
    i.clearFirst = clearFirst;
    return i;
}

// The three instances get Speeds that differ from each other and from the declared default of 50,
// so a copy rebuilt from defaults, or mixed up with another kind, shows at once.
TEST_F(RandomPlayTest, ActvComposesCopiesOfTheDisplaysOwnInstances) {
    freeAllModuleLists(fw);
    const std::map<int32_t, int32_t> speedOfKind = {
        {kModuleBezier, 11}, {kModuleStar, 22}, {kModuleVortex, 33}};
    for (auto [kind, speed] : speedOfKind) {
        addModuleInstance(fw, kind)->value[0] = speed;
    }
    ModuleInstance* r = addModuleInstance(fw, kModuleRandom);
    r->value[kSlotMode] = kRandomActive;
    r->value[kSlotMaxAtOnce] = 3;

    // Two starts of drawing (as after the Delete key): each picks from the display's own three.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        startDrawing();
        std::set<int32_t> kindsSeen;
        for (int choice = 0; choice < 12; ++choice) {
            // Collected afresh for each choice, because a choice replaces the instances in the
            // lists and pointers from the one before must not be used.
            const auto running = chosen();
            ASSERT_EQ(running.size(), 3u);
            for (const ModuleInstance* m : running) {
                // Has to be an ASSERT: speedOfKind.at() below throws for a kind that is not in the
                // map.
                ASSERT_TRUE(speedOfKind.count(m->kind)) << m->name;
                EXPECT_EQ(m->value[0], speedOfKind.at(m->kind)) << "keeps the copied settings";
                EXPECT_STREQ(m->name, moduleKindName(m->kind)) << "keeps the copied name";
                EXPECT_NE(m->state, nullptr) << "started";
                kindsSeen.insert(m->kind);
            }
            // Each started fake instance counts one until its DoClose. With three running, a
            // previous choice left open would make this 6.
            EXPECT_EQ(liveStates, 3) << "the previous choice was closed";
            nextChoice();
        }
        EXPECT_EQ(kindsSeen.size(), 3u);
        // endDrawing calls nothing but DoClose, so putting the display's own instances back is the
        // work of those calls, with no separate restore step to run.
        endDrawing();
        // The display's own instances are back, closed.
        const auto own = chosen();
        ASSERT_EQ(own.size(), 3u);
        for (const ModuleInstance* m : own) {
            EXPECT_EQ(m->value[0], speedOfKind.at(m->kind));
            EXPECT_EQ(m->number, 0u);
            EXPECT_EQ(fw.kindActive[size_t(m->kind)], 1u);
        }
        EXPECT_EQ(liveStates, 0);
    }
}

// An empty pool gives one Cyclic, not four, although kSlotMaxAtOnce is 4. The pass without Cyclic
// must come first, because the registration made in the other pass stays in fw.
TEST_F(RandomPlayTest, ActvWithoutInstancesFallsBackToOneCyclic) {
    for (bool cyclicBuilt : {false, true}) {
        SCOPED_TRACE(cyclicBuilt);
        if (cyclicBuilt) {
            registerBuiltinKind(fw, kModuleCyclic, kFakeKindEntries);
        }
        useRandomDisplay({{kSlotMode, kRandomActive}, {kSlotMaxAtOnce, 4}});
        // Emptied just before the start, so that the count of one below covers only what this
        // start of drawing reports.
        problems.clear();
        startDrawing();
        const auto running = chosen();
        if (cyclicBuilt) {
            ASSERT_EQ(running.size(), 1u);
            EXPECT_EQ(running[0]->kind, kModuleCyclic);
            // 50 is the Speed default that fakeControls declares for slot 0.
            EXPECT_EQ(running[0]->value[0], 50) << "default controls";
            EXPECT_TRUE(problems.empty());
        } else {
            EXPECT_TRUE(running.empty());
            ASSERT_EQ(problems.size(), 1u);
            // rfind with position 0 tests for a prefix. The problem hook joins sender and text
            // with ": ", so this checks that Random is the sender.
            EXPECT_EQ(problems[0].rfind("Random: ", 0), 0u) << problems[0];
            EXPECT_NE(problems[0].find("Cyclic"), std::string::npos) << problems[0];
        }
        endDrawing();
    }
}

// With the real Cyclic module the empty pool's fallback is a Cyclic that draws its figure.
TEST_F(RandomPlayTest, ActvWithoutInstancesPlaysTheCyclicModule) {
    registerBuiltinKind(fw, kModuleCyclic, kCyclicEntries);
    useRandomDisplay({{kSlotMode, kRandomActive}, {kSlotMaxAtOnce, 2}});
    problems.clear();
    startDrawing();
    const auto running = chosen();
    ASSERT_EQ(running.size(), 1u);
    // chosen() hands out const pointers, while drawInstanceFrame needs an instance it can change;
    // the list head gives that, and the ASSERT below shows both are the same instance.
    ModuleInstance* cyclic = fw.moduleLists[kModuleCyclic];
    ASSERT_EQ(running[0], cyclic);
    EXPECT_STREQ(cyclic->name, "Cyclic");
    ASSERT_NE(cyclic->state, nullptr);
    // Drawn by hand because frame() draws only the Random list. The 20 frames cover 200 ms of
    // virtual time, and as Random itself is not drawn, no new choice can come in between.
    for (int i = 0; i < 20; ++i) {
        drawInstanceFrame(*cyclic, uint32_t(i + 1));
        advanceClock(clock, 10);
    }
    EXPECT_GT(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                            [](uint8_t p) { return p != 0; }),
              0);
    EXPECT_TRUE(problems.empty());
    endDrawing();
}

// The names are saved out of order and in mixed case: a plain byte comparison would put "bravo"
// after "Charlie". The saved Random display lies in the same folder and must never turn up in the
// walk.
TEST_F(RandomPlayTest, SvdInOrderWalksTheDisplaysByNameAndWraps) {
    saveDisplayOf("Charlie", {kModuleVortex});
    saveDisplayOf("Alpha", {kModuleBezier});
    saveDisplayOf("bravo", {kModuleStar}, 50, 0);
    saveRandomDisplay("[R] Saved Sound Settings");
    useRandomDisplay({{kSlotMode, kRandomSaved}, {kSlotRandomOrder, 0}});
    // Set after the saves, since saveDisplayOf writes this same field and "bravo" left it at 0.
    // That display's 0 is also what would show if the flag were not put back after a load.
    store.display.clearFirst = 1;

    std::vector<std::string> played;
    startDrawing();
    for (int choice = 0; choice < 7; ++choice) {
        // Read before nextChoice, because startDrawing has already made the first choice. Seven
        // choices are two full rounds of three and one more, so the wrap is seen twice.
        played.push_back(store.display.name);
        EXPECT_EQ(chosen().size(), 1u);
        EXPECT_EQ(store.display.clearFirst, 1) << "the Random display's own flag is put back";
        EXPECT_EQ(fw.kindActive[kModuleRandom], 1u);
        // The clock has not moved since the choice was made, so the current tick is still the tick
        // at which the palette was restarted.
        EXPECT_EQ(engine->nextEventTick[0].load(), tickCount(clock) + 500)
            << "the palette starts over for the new display";
        nextChoice();
    }
    EXPECT_EQ(played, (std::vector<std::string>{"Alpha", "bravo", "Charlie", "Alpha", "bravo",
                                                "Charlie", "Alpha"}));
}

// The mark counts in either case and anywhere in the name, as "drum [s] loop" shows. The sound
// peer is not set running here, so the names alone decide; the next test covers the other rule.
TEST_F(RandomPlayTest, SndInOrderVisitsOnlySoundNames) {
    saveDisplayOf("Alpha", {kModuleBezier});
    saveDisplayOf("Beat [S]", {kModuleStar});
    saveDisplayOf("Calm", {kModuleVortex});
    saveDisplayOf("drum [s] loop", {kModuleBezier});
    useRandomDisplay({{kSlotMode, kRandomSound}, {kSlotRandomOrder, 0}});

    std::vector<std::string> played;
    startDrawing();
    for (int choice = 0; choice < 5; ++choice) {
        played.push_back(store.display.name);
        nextChoice();
    }
    EXPECT_EQ(played, (std::vector<std::string>{"Beat [S]", "drum [s] loop", "Beat [S]",
                                                "drum [s] loop", "Beat [S]"}));
}

// Neither name carries the "[S]" mark, so what singles out "Loud" is its content: a control whose
// source is the sound. The source is set before saveDisplay so that it goes into the file.
TEST_F(RandomPlayTest, SndAtRandomWithSoundRunningSkipsDisplaysThatDoNotFollowIt) {
    saveDisplayOf("Quiet", {kModuleBezier});
    freeAllModuleLists(fw);
    addModuleInstance(fw, kModuleStar)->source[0] = 3;  // "Volume"
    ASSERT_TRUE(saveDisplay(store, "Loud"));
    block.soundRunning = 1;
    useRandomDisplay({{kSlotMode, kRandomSound}});

    startDrawing();
    for (int choice = 0; choice < 8; ++choice) {
        EXPECT_EQ(store.display.name, "Loud");
        EXPECT_EQ(block.displayUsesSound, 1u);
        nextChoice();
    }
}

// For a DurationMod of 5 the Random instance's 16 becomes 21 at drawing start and 26 after the
// choice, which gives 26000 ms, while the loaded display's 20 is shifted once to 25. For -20 both
// sums fall below 1 and are held at 1.
TEST_F(RandomPlayTest, HoldIsDurationPlusDurationModAndAtLeastOneSecond) {
    struct Case {
        int32_t durationMod;
        int32_t holdMs;    // Duration 16, shifted at drawing start and again after each choice
        int32_t duration;  // the loaded display's Duration 20, shifted once
    };
    for (const Case c : {Case{-20, 1000, 1}, Case{0, 16000, 20}, Case{5, 26000, 25}}) {
        SCOPED_TRACE(c.durationMod);
        saveDisplayOf("Alpha", {kModuleBezier});
        store.settings.durationMod = c.durationMod;
        // A new Random instance for each case, so the shifts of the previous case do not add up in
        // its Duration.
        useRandomDisplay({{kSlotMode, kRandomSaved}});
        startDrawing();
        ASSERT_EQ(chosen().size(), 1u);
        EXPECT_EQ(chosen()[0]->value[kDurationSlot], c.duration);
        EXPECT_EQ(holdLeft(), c.holdMs);
        const int before = play().choices;
        // The hold's last tick still belongs to the current choice: a frame exactly at
        // nextChoiceTick changes nothing, one millisecond later it does. This is why nextChoice()
        // adds 1.
        advanceClock(clock, uint32_t(c.holdMs));
        frame();
        EXPECT_EQ(play().choices, before) << "not yet at the hold's end";
        advanceClock(clock, 1);
        frame();
        EXPECT_EQ(play().choices, before + 1);
        endDrawing();
    }
}

// With only Random and sequence displays there is nothing to load: every choice makes its 50
// attempts, then plays one default Cyclic instance where the build has the Cyclic module.
TEST_F(RandomPlayTest, OnlySequencingDisplaysMake50AttemptsAndFallBackToOneCyclic) {
    saveRandomDisplay("[R] One");
    saveRandomDisplay("[R] Two");
    saveSequence("A Sequence", {item("[R] One", 5, 1)}, 1);
    // Registering Cyclic cannot be undone within the test, so the pass without it runs first.
    for (bool cyclicBuilt : {false, true}) {
        if (cyclicBuilt) {
            registerBuiltinKind(fw, kModuleCyclic, kFakeKindEntries);
        }
        for (int32_t ordered : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "Cyclic " << cyclicBuilt << ", ordered " << ordered);
            useRandomDisplay({{kSlotMode, kRandomSaved}, {kSlotRandomOrder, ordered}});
            problems.clear();
            startDrawing();
            for (int choice = 0; choice < 3; ++choice) {
                // The attempts are used up although no file is loaded: sequencing displays are
                // turned down before a load, hence the zero loads next to the full attempt count.
                EXPECT_EQ(play().lastAttempts, kChoiceAttempts);
                EXPECT_EQ(play().lastLoads, 0);
                const auto running = chosen();
                if (cyclicBuilt) {
                    EXPECT_EQ(play().lastFallback, ChoiceFallback::defaultInstance);
                    ASSERT_EQ(running.size(), 1u);
                    EXPECT_EQ(running[0]->kind, kModuleCyclic);
                } else {
                    EXPECT_EQ(play().lastFallback, ChoiceFallback::nothing);
                    EXPECT_TRUE(running.empty());
                    EXPECT_FALSE(problems.empty()) << "the saver hears that nothing plays";
                }
                EXPECT_EQ(fw.moduleLists[kModuleRandom]->next, nullptr)
                    << "the Random list is kept";
                nextChoice();
            }
            endDrawing();
        }
    }
}

// Snd with the sound peer running and no display that follows the sound: the choice never leaves
// the screen empty. The first choice keeps the last display its attempts loaded; later choices,
// which load nothing, play the display that was playing again, or another saved display when its
// file went away.
TEST_F(RandomPlayTest, SndWithNoDisplayFollowingTheSoundNeverLeavesTheScreenEmpty) {
    saveDisplayOf("Calm", {kModuleStar});
    saveDisplayOf("Quiet", {kModuleBezier});
    block.soundRunning = 1;
    useRandomDisplay({{kSlotMode, kRandomSound}});
    startDrawing();
    // A copy, since later choices rewrite store.display.name. Which of the two displays comes
    // first is left to the random pick, so the checks compare with this name and not with a fixed
    // one.
    const std::string first = store.display.name;
    ASSERT_EQ(chosen().size(), 1u);
    EXPECT_EQ(play().lastFallback, ChoiceFallback::none);
    for (int choice = 0; choice < 4; ++choice) {
        SCOPED_TRACE(choice);
        nextChoice();
        EXPECT_EQ(play().lastFallback, ChoiceFallback::kept);
        EXPECT_EQ(store.display.name, first);
        ASSERT_EQ(chosen().size(), 1u);
        EXPECT_NE(chosen()[0]->state, nullptr) << "started";
        // One state means that the display played again was closed before it was restarted; a
        // second start without a close would leave two.
        EXPECT_EQ(liveStates, 1);
    }
    // Only the file goes; the instances stay in the lists until the next choice. With one of two
    // displays left, the expected name is then certain.
    ASSERT_TRUE(deleteDisplay(store, first));
    nextChoice();
    EXPECT_EQ(play().lastFallback, ChoiceFallback::anySaved);
    EXPECT_EQ(store.display.name, first == "Calm" ? "Quiet" : "Calm");
    EXPECT_EQ(chosen().size(), 1u);
    endDrawing();
}

// "Clear Screen" goes through the clip protocol: the boxes shown stay as they stood, and stay cut
// out of the clip for modules that never reset it themselves.
TEST_F(RandomPlayTest, ClearScreenSparesTheShownOverlayBoxes) {
    // 77 stands for whatever was on the screen before, so cleared and spared pixels can be told
    // apart. Fill and box must be in place before startDrawing, because the clear happens during
    // it.
    saveDisplayOf("Alpha", {kModuleBezier});
    useRandomDisplay({{kSlotMode, kRandomSaved}, {kSlotClearScreen, 1}});
    std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(77));
    fw.overlays[1] = OverlayBox{4, 2, 12, 8, true};
    // Pixels lie row by row: on the 32 pixel wide surface (5, 3) is index 3 * 32 + 5 = 101.
    const auto at = [&](int32_t x, int32_t y) {
        return surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)];
    };
    startDrawing();
    EXPECT_EQ(at(0, 0), kBlackSlot) << "cleared";
    EXPECT_EQ(at(20, 12), kBlackSlot);
    EXPECT_EQ(at(5, 3), 77) << "the box is left as it stood";
    EXPECT_EQ(at(11, 7), 77);
    // Covers the whole surface through the same draw context, so only a clip that still leaves out
    // the box can keep its 77.
    patternFill(dc, 0, 0, surface.width, surface.height, PatternOp::Blackness);
    EXPECT_EQ(at(5, 3), 77) << "the clip still keeps the box free";
    endDrawing();
}

// An item's time gets DurationMod once, unlike the Random kind's own Duration: A's 5 seconds and a
// mod of 2 make 7000 ms. Two rounds of the three remaining items show the wrap back to A.
TEST_F(RandomPlayTest, OrderedSequenceCyclesWithEachItemsTimeAndClearFlag) {
    saveDisplayOf("A", {kModuleBezier}, 11);
    saveDisplayOf("B", {kModuleStar}, 22);
    saveDisplayOf("C", {kModuleVortex}, 33);
    saveSequence("Nested", {item("A", 1, 1)}, 1);
    saveSequence("Show", {item("A", 5, 1), item("Nested", 3, 1), item("B", 7, 0), item("C", 9, 1)},
                 1);
    store.settings.durationMod = 2;
    ASSERT_EQ(loadDisplay(store, "Show"), 1);
    ASSERT_EQ(fw.kindActive[kModuleSequencer], 1u);

    startDrawing();
    EXPECT_EQ(fw.moduleLists[kModuleSequencer], nullptr);
    EXPECT_EQ(fw.kindActive[kModuleSequencer], 0u);
    ASSERT_NE(fw.moduleLists[kModuleRandom], nullptr);
    EXPECT_EQ(fw.moduleLists[kModuleRandom]->value[kSlotMode], kRandomSequence);
    // The conversion has to raise the maximum along with the mode, as startDrawing runs
    // clampControlRanges on the instance afterwards.
    EXPECT_EQ(fw.moduleLists[kModuleRandom]->maximum[kSlotMode], kRandomSequence);
    EXPECT_EQ(play().entries.size(), 3u) << "the nested sequence is left out";

    struct Step {
        const char* name;
        int32_t holdMs;  // the item's seconds plus DurationMod
        bool cleared;
    };
    const Step steps[] = {{"A", 7000, true}, {"B", 9000, false}, {"C", 11000, true},
                          {"A", 7000, true}, {"B", 9000, false}, {"C", 11000, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(store.display.name, s.name);
        EXPECT_EQ(holdLeft(), s.holdMs);
        EXPECT_EQ(surface.pixels[0] == 0, s.cleared);
        // Painted over before each further choice, so a clear by the next item shows as 0, while
        // B, whose flag is 0, leaves the 77.
        std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(77));
        nextChoice();
    }
}

// Both items of "Outer" are sequencing displays, one of them a nested sequence, so the pool ends
// up empty. An empty pool makes no attempts at all, unlike a folder whose displays are all turned
// down.
TEST_F(RandomPlayTest, SequenceOfOnlySequencingDisplaysHasNoEntries) {
    saveRandomDisplay("[R] One");
    saveSequence("Inner", {item("[R] One", 5, 1)}, 1);
    saveSequence("Outer", {item("Inner", 5, 1), item("[R] One", 5, 1)}, 0);
    ASSERT_EQ(loadDisplay(store, "Outer"), 1);
    startDrawing();
    EXPECT_TRUE(play().entries.empty());
    EXPECT_EQ(play().lastAttempts, 0);
    EXPECT_TRUE(chosen().empty());
}

TEST_F(RandomPlayTest, MissingDisplaysAreSkippedAndRandomControlsRollEverySlot) {
    saveDisplayOf("Alpha", {kModuleBezier});
    saveSequence("Show", {item("Gone", 5, 1), item("Alpha", 6, 1)}, 1);
    ASSERT_EQ(loadDisplay(store, "Show"), 1);
    startDrawing();
    ModuleInstance* r = fw.moduleLists[kModuleRandom];
    // Set after the start, so it takes effect from the next choice on; the loop therefore calls
    // nextChoice before it checks.
    r->value[kSlotRandomControls] = 1;
    for (int choice = 0; choice < 3; ++choice) {
        nextChoice();
        EXPECT_EQ(store.display.name, "Alpha");
        EXPECT_EQ(holdLeft(), 6000);
        ASSERT_EQ(chosen().size(), 1u);
        // Runs over the whole source array, so it includes slots that fakeControls never declares.
        EXPECT_TRUE(std::all_of(std::begin(chosen()[0]->source), std::end(chosen()[0]->source),
                                [](int32_t s) { return s == 1; }));
    }
    // Entry 0 is "Gone": a missing display keeps its place in the list and is only marked, unlike
    // a sequencing display, which is left out.
    EXPECT_EQ(play().entries[0].loadable, 0) << "the missing display is remembered";
}

// Kept at file scope because a module entry point receives nothing but its instance. The test sets
// both counters to zero before use.
int wipeFrames = 0;
int wipeResets = 0;
int32_t countWipeFrame(ModuleInstance*) {
    ++wipeFrames;
    return 0;
}

TEST_F(RandomPlayTest, TimedChoiceRunsTheWipesOverTheChange) {
    // A copy of the fake entries with only the draw call replaced, so opening and closing still
    // keep liveStates right.
    ModuleEntries wipe = kFakeKindEntries;
    wipe.DoDrawFrame = countWipeFrame;
    registerBuiltinKind(fw, kModuleWipe, wipe);
    play().resetWipeRestartTick = [](Framework&) { ++wipeResets; };
    wipeFrames = 0;
    wipeResets = 0;
    saveDisplayOf("Alpha", {kModuleBezier, kModuleWipe});
    useRandomDisplay({{kSlotMode, kRandomSaved}});

    startDrawing();
    // The first choice, made at the start of drawing, runs no wipe; only a change made later by
    // time does.
    EXPECT_EQ(wipeFrames, 0);
    ASSERT_NE(fw.moduleLists[kModuleWipe], nullptr);
    EXPECT_EQ(fw.kindActive[kModuleWipe], 0u) << "as in the Random display";
    nextChoice();
    EXPECT_EQ(wipeResets, 1);
    // frame() draws only the Random list, so this one Wipe frame can only have been drawn by the
    // choice itself.
    EXPECT_EQ(wipeFrames, 1) << "the loaded display's Wipe runs once over the change";
    EXPECT_EQ(play().choices, 2);
}

// With the real Wipe module the hand-off makes a Wipe that is far from its own time wipe over the
// change (neither the Random display nor the loaded one clears the screen here).
TEST_F(RandomPlayTest, TimedChoiceWipesWithTheWipeModule) {
    registerBuiltinKind(fw, kModuleWipe, kWipeEntries);
    freeAllModuleLists(fw);
    addModuleInstance(fw, kModuleBezier);
    // Set up by hand because saveDisplayOf writes slot 0 of each instance and leaves Duration
    // alone. The 1000 seconds keep the Wipe's own time far beyond the 5 seconds that pass below.
    addModuleInstance(fw, kModuleWipe)->value[kDurationSlot] = 1000;
    store.display.clearFirst = 0;
    ASSERT_TRUE(saveDisplay(store, "Alpha"));
    useRandomDisplay({{kSlotMode, kRandomSaved}, {kSlotClearScreen, 0}});
    startDrawing();
    ASSERT_NE(fw.moduleLists[kModuleWipe], nullptr);
    std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(77));
    advanceClock(clock, 5000);
    frame();
    // Five seconds are within Random's hold, so that frame makes no choice and the paint must
    // still stand. The black found after nextChoice then comes from the change.
    EXPECT_EQ(surface.pixels[0], 77);
    nextChoice();
    EXPECT_TRUE(std::all_of(surface.pixels.begin(), surface.pixels.end(),
                            [](uint8_t p) { return p == kBlackSlot; }));
}

// A byte comparison would give Bravo, Charlie, alpha, delta, with capitals first. The vector is
// sorted in place.
TEST_F(RandomPlayTest, NamesSortByLocaleWithoutCase) {
    std::vector<std::string> names = {"delta", "Charlie", "alpha", "Bravo"};
    sortDisplayNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta"}));
}

// The displays that can play are just those of the three kinds SequencingEnv registers. The ASSERT
// checks the precondition that this home had no settings key yet.
TEST_F(RandomPlayTest, FirstStartPlaysTheDefaultDisplaysAtRandom) {
    ASSERT_FALSE(store.settingsKeyExisted);
    prepareFirstStart(store);
    EXPECT_EQ(store.display.name, kRandomDisplayName);
    ASSERT_NE(fw.moduleLists[kModuleRandom], nullptr);
    EXPECT_EQ(fw.moduleLists[kModuleRandom]->value[kSlotMode], kRandomSound) << "defaults";
    // Looks at the saved display by name, whereas the checks above look at the instance in the
    // lists.
    EXPECT_NE(displayUsesKind(store, kRandomDisplayName, kModuleRandom), 0);

    startDrawing();
    std::set<std::string> played;
    // With even odds, 20 picks miss a given one of three displays about 3 times in 10000;
    // SequencingEnv also seeds the randoms with a fixed 1.
    for (int choice = 0; choice < 20; ++choice) {
        EXPECT_EQ(store.display.name.rfind("[D] ", 0), 0u) << store.display.name;
        EXPECT_EQ(chosen().size(), 1u);
        played.insert(store.display.name);
        nextChoice();
    }
    EXPECT_EQ(played, (std::set<std::string>{"[D] Bezier", "[D] Star", "[D] Vortex"}));
}

}  // namespace
}  // namespace vivix::test
