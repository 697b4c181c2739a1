// Translation of SDL events into the frame's messages. Window thread.
#pragma once

#include <SDL.h>

#include "platform/window/messages.h"

namespace vivix {

// Virtual-key code of an SDL key; `sideVk` gets the left/right code for Shift, Ctrl and Alt and the
// plain code otherwise. Keys without a code give 0.
int32_t sdlKeyToVk(SDL_Keycode key, int32_t* sideVk = nullptr);

// Fills `out` from an event that has a message counterpart and returns true; false for events the
// frame handles itself or ignores (window events other than focus and size, text input...).
bool translateSdlEvent(const SDL_Event& e, Message& out);

}  // namespace vivix
