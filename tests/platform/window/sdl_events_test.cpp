/*
 * Checks the translation of SDL input into the frame's own messages, with events built by hand, so
 * no window is needed. A table covers sdlKeyToVk, which maps one key to its virtual key codes; the
 * second test passes whole events to translateSdlEvent and reads the message it fills in. A false
 * return there means that the event has no message.
 */
#include "platform/window/sdl_events.h"

#include <gtest/gtest.h>

#include "platform/window/virtual_keys.h"

using namespace vivix;

namespace {

// Builds a key event as SDL would deliver it; the pressed or released state follows from the type,
// so the two cannot disagree.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

}  // namespace

TEST(SdlEvents, VirtualKeyTable) {
    struct Case {
        SDL_Keycode key;
        int32_t vk;
        // The code that tells left from right: both Shift keys have vk 16, but 160 and 161 here.
        // For keys without a side it equals vk.
        int32_t sideVk;
    };
    // Letters map to their capitals, so SDLK_a gives 65 and not 97. Plus and equals share 187, the
    // keypad has codes of its own, and an unknown key gives 0 for both values.
    const Case cases[] = {
        {SDLK_TAB, 9, 9},          {SDLK_LSHIFT, 16, 160},  {SDLK_RSHIFT, 16, 161},
        {SDLK_LCTRL, 17, 162},     {SDLK_RALT, 18, 165},    {SDLK_ESCAPE, 27, 27},
        {SDLK_LEFT, 37, 37},       {SDLK_UP, 38, 38},       {SDLK_RIGHT, 39, 39},
        {SDLK_DOWN, 40, 40},       {SDLK_DELETE, 46, 46},   {SDLK_0, 48, 48},
        {SDLK_9, 57, 57},          {SDLK_a, 65, 65},        {SDLK_s, 83, 83},
        {SDLK_t, 84, 84},          {SDLK_w, 87, 87},        {SDLK_z, 90, 90},
        {SDLK_KP_0, 96, 96},       {SDLK_KP_9, 105, 105},   {SDLK_KP_PLUS, 107, 107},
        {SDLK_KP_MINUS, 109, 109}, {SDLK_F1, 112, 112},     {SDLK_F9, 120, 120},
        {SDLK_F12, 123, 123},      {SDLK_RETURN, 13, 13},   {SDLK_SPACE, 32, 32},
        {SDLK_MINUS, 189, 189},    {SDLK_EQUALS, 187, 187}, {SDLK_PLUS, 187, 187},
        {SDLK_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // Starts at a value that no row expects, so a side code left unwritten fails the check,
        // even for the unknown key.
        int32_t side = -1;
        EXPECT_EQ(sdlKeyToVk(c.key, &side), c.vk);
        EXPECT_EQ(side, c.sideVk);
    }
    EXPECT_EQ(vkChar('s'), 83);
    // F keys are numbered in sequence from F1 = 112, so F12 is 112 + 11 = 123.
    EXPECT_EQ(vkF(12), kVkF1 + 11);
}

// One message is reused throughout, so each translation has to set the fields that are checked
// after it.
TEST(SdlEvents, KeysButtonsAndMovesBecomeMessages) {
    Message m;
    ASSERT_TRUE(translateSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT), m));
    EXPECT_EQ(m.kind, MessageKind::KeyDown);
    EXPECT_EQ(m.vk, kVkShift);
    EXPECT_EQ(m.sideVk, kVkLShift);

    ASSERT_TRUE(translateSdlEvent(keyEvent(SDL_KEYUP, SDLK_s), m));
    EXPECT_EQ(m.kind, MessageKind::KeyUp);
    EXPECT_EQ(m.vk, 'S');

    // Alt held, Alt itself and F10 make system keys, as on the original platform.
    ASSERT_TRUE(translateSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_x, KMOD_LALT), m));
    EXPECT_EQ(m.kind, MessageKind::SysKeyDown);
    EXPECT_EQ(m.vk, 'X');
    // F10 makes a system key with no modifier held, unlike the X above, which needs Alt.
    ASSERT_TRUE(translateSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_F10), m));
    EXPECT_EQ(m.kind, MessageKind::SysKeyDown);
    ASSERT_TRUE(translateSdlEvent(keyEvent(SDL_KEYUP, SDLK_LALT, KMOD_LALT), m));
    EXPECT_EQ(m.kind, MessageKind::SysKeyUp);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.x = 5;
    e.button.y = 7;
    const std::pair<Uint8, MessageKind> buttons[] = {
        {SDL_BUTTON_LEFT, MessageKind::LeftButtonDown},
        {SDL_BUTTON_RIGHT, MessageKind::RightButtonDown},
        {SDL_BUTTON_MIDDLE, MessageKind::MiddleButtonDown},
    };
    for (auto [button, kind] : buttons) {
        e.button.button = button;
        ASSERT_TRUE(translateSdlEvent(e, m));
        EXPECT_EQ(m.kind, kind);
        EXPECT_EQ(m.x, 5);
        EXPECT_EQ(m.y, 7);
    }

    // SDL_Event is a union, so it is cleared before another member is used; otherwise bytes of the
    // button event would remain in the motion fields.
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300;
    e.motion.y = 200;
    ASSERT_TRUE(translateSdlEvent(e, m));
    EXPECT_EQ(m.kind, MessageKind::MouseMove);
    EXPECT_EQ(m.x, 300);
    EXPECT_EQ(m.y, 200);

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_TRUE(translateSdlEvent(e, m));
    EXPECT_EQ(m.kind, MessageKind::Close);
    // Losing the focus arrives as Activate with `active` false, not as a kind of its own.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_TRUE(translateSdlEvent(e, m));
    EXPECT_EQ(m.kind, MessageKind::Activate);
    EXPECT_FALSE(m.active);
    // The new width in data1 travels in the message's x.
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 320;
    e.window.data2 = 240;
    ASSERT_TRUE(translateSdlEvent(e, m));
    EXPECT_EQ(m.kind, MessageKind::Size);
    EXPECT_EQ(m.x, 320);

    // Events without a message counterpart are left to the frame.
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    EXPECT_FALSE(translateSdlEvent(e, m));
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    EXPECT_FALSE(translateSdlEvent(e, m));
}
