/*
 * Hands desktopScaleFrom the three settings a desktop scale can come from, as plain strings, and
 * checks which one wins and how the result is limited.
 */
#include "platform/window/desktop_scale.h"

#include <gtest/gtest.h>

using namespace vivix;

// Null means that the setting is absent. The dpi is divided by 96, so 144 gives 1.5, and the
// result is held between 1 and 4. A GDK value of 0 or a Qt value that is no number is passed over
// for the next source.
TEST(DesktopScale, SettingsInTheirOrderWithinOneToFour) {
    struct Case {
        const char* gdk;
        const char* qt;
        const char* resources;
        float scale;
    } cases[] = {
        {nullptr, nullptr, nullptr, 1.0f},
        {nullptr, nullptr, "Xft.antialias:\t1\nXft.dpi:\t96\n", 1.0f},
        {nullptr, nullptr, "Xcursor.size:\t48\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0f},
        {nullptr, nullptr, "Xft.dpi: 144", 1.5f},
        {nullptr, nullptr, "Xft.dpi:\t72\n", 1.0f},     // never smaller than the original
        {nullptr, nullptr, "Xft.dpi:\t960\n", 4.0f},    // nor beyond four times
        {nullptr, nullptr, "Xft.dpi:\tlarge\n", 1.0f},  // not a number
        {"2", nullptr, "Xft.dpi:\t96\n", 2.0f},         // GDK_SCALE before the resources
        {"2.7", nullptr, nullptr, 2.0f},                // a whole number
        {nullptr, "1.25", "Xft.dpi:\t192\n", 1.25f},    // then QT_SCALE_FACTOR
        {"0", "1.5", nullptr, 1.5f},
        {"", "x", "Xft.dpi:\t192\n", 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gdk ? c.gdk : "-") << " " << (c.qt ? c.qt : "-")
                                        << " " << (c.resources ? c.resources : "-"));
        EXPECT_FLOAT_EQ(desktopScaleFrom(c.gdk, c.qt, c.resources), c.scale);
    }
}
