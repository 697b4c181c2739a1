/*
 * Translates the request into SDL's message box structure, in which button id 1 is the agreeing
 * answer, and prints the text to stderr if SDL cannot show the box.
 */
#include "platform/window/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace vivix {

bool showMessageBox(const std::string& text, const std::string& title, MessageBoxIcon icon,
                    bool yesNo) {
    // SDL has no question type, so a question keeps the information flag.
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == MessageBoxIcon::warning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (icon == MessageBoxIcon::stop)
        flags = SDL_MESSAGEBOX_ERROR;
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1,
         "OK"},
    };
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButton;
    // Only id 1 counts as agreement; a box closed without a button leaves another value and yields
    // false.
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return false;
    }
    return pressed == 1;
}

}  // namespace vivix
