/* Rings: an example plug-in module built with the Vivix plug-in kit.
 *
 * Each frame draws one ring about the middle of the screen, a "Ring Step" wider than the one
 * before and "Colour Step" entries further along the animated palette; a ring that no longer
 * fits starts the rings again from the middle. Everything it keeps lives in the state record of
 * its instance.
 */
#include <stdlib.h>

#include "vivix_plugin.h"

VIVIX_PLUGIN_KIT_VERSION_EXPORT;

enum { kSlotRingStep = 0, kSlotColourStep = 1, kSlotPenWidth = 2 };

/* The host's callbacks, handed over once by RegisterCallbacks. */
static struct {
    VivixIsRunning isRunning;
    VivixDeclareControl declareControl;
    VivixIsControlLive isControlLive;
    VivixEvaluateControl evaluateControl;
    VivixStartControls startControls;
    VivixGetControlValue getControlValue;
    VivixGetSurface getSurface;
    VivixGetWidth getWidth;
    VivixGetHeight getHeight;
    VivixPaletteColour paletteColour;
} host;

/* One instance's state: its instance pointer is the key. */
typedef struct RingsState {
    VivixInstance* instance;
    int32_t radius;
    int32_t colour;
    struct RingsState* next;
} RingsState;

static RingsState* states;

static RingsState* stateOf(VivixInstance* instance) {
    for (RingsState* s = states; s != NULL; s = s->next)
        if (s->instance == instance)
            return s;
    return NULL;
}

/* A control's working value: evaluated every frame while its source is live. */
static int32_t controlValue(VivixInstance* instance, int32_t slot) {
    return host.isControlLive(instance, slot) ? host.evaluateControl(instance, slot)
                                              : host.getControlValue(instance, slot);
}

int32_t RegisterCallbacks(VivixIsRunning isRunning, VivixDeclareControl declarePluginControl,
                          VivixIsControlLive isControlLive, VivixEvaluateControl evaluateControl,
                          VivixEvaluateControlFloat evaluateControlFloat,
                          VivixStartControls startControls, VivixGetControlValue getControlValue,
                          VivixGetSurface getSurface, VivixGetWidth getWidth,
                          VivixGetHeight getHeight, VivixPaletteColour paletteColour) {
    (void)evaluateControlFloat;
    host.isRunning = isRunning;
    host.declareControl = declarePluginControl;
    host.isControlLive = isControlLive;
    host.evaluateControl = evaluateControl;
    host.startControls = startControls;
    host.getControlValue = getControlValue;
    host.getSurface = getSurface;
    host.getWidth = getWidth;
    host.getHeight = getHeight;
    host.paletteColour = paletteColour;
    return 0;
}

int32_t DoPreInitializeControls(VivixInstance* instance) {
    /* slot, name, minimum, maximum, range low, range high, default, source, sense, animatable */
    host.declareControl(instance, kSlotRingStep, "Ring Step", 1, 50, 1, 50, 4, VIVIX_SOURCE_SET,
                        10, 1);
    host.declareControl(instance, kSlotColourStep, "Colour Step", 1, 20, 1, 20, 3,
                        VIVIX_SOURCE_SET, 10, 1);
    host.declareControl(instance, kSlotPenWidth, "Pen Width", 1, 9, 1, 9, 1, VIVIX_SOURCE_SET, 10,
                        0);
    host.declareControl(instance, VIVIX_SLOT_DURATION, "Duration", 1, 600, 10, 60, 30,
                        VIVIX_SOURCE_SET, 10, 0);
    return 0;
}

int32_t DoPreInitialize(VivixInstance* instance) {
    if (stateOf(instance) != NULL)
        return 0;
    RingsState* s = calloc(1, sizeof *s);
    if (s == NULL)
        return 0; /* no memory: DoDrawFrame finds no state and draws nothing */
    s->instance = instance;
    s->next = states;
    states = s;
    return 0;
}

int32_t DoInitialize(VivixInstance* instance) {
    host.startControls(instance);
    RingsState* s = stateOf(instance);
    if (s != NULL) {
        s->radius = 0;
        s->colour = 0;
    }
    return 0;
}

int32_t DoDrawFrame(VivixInstance* instance) {
    RingsState* s = stateOf(instance);
    if (s == NULL)
        return VIVIX_FRAME_DONE;
    VivixSurface* surface = host.getSurface(instance);
    const int32_t width = host.getWidth(instance);
    const int32_t height = host.getHeight(instance);
    const int32_t cx = width / 2;
    const int32_t cy = height / 2;
    const int32_t limit = (cx < cy ? cx : cy);

    s->radius += controlValue(instance, kSlotRingStep);
    if (s->radius > limit)
        s->radius = controlValue(instance, kSlotRingStep);
    s->colour = (s->colour + controlValue(instance, kSlotColourStep)) % 236;

    VivixObject pen = vivixCreatePen(surface, VIVIX_PEN_SOLID,
                                     controlValue(instance, kSlotPenWidth),
                                     host.paletteColour((uint16_t)s->colour));
    VivixObject oldPen = vivixSelectObject(surface, pen);
    VivixObject oldBrush = vivixSelectObject(surface, vivixStockObject(VIVIX_NULL_BRUSH));
    vivixEllipse(surface, cx - s->radius, cy - s->radius, cx + s->radius, cy + s->radius);
    vivixSelectObject(surface, oldBrush);
    vivixSelectObject(surface, oldPen);
    vivixDeleteObject(surface, pen);
    return VIVIX_FRAME_DONE;
}

int32_t DoClose(VivixInstance* instance) {
    for (RingsState** link = &states; *link != NULL; link = &(*link)->next) {
        if ((*link)->instance == instance) {
            RingsState* gone = *link;
            *link = gone->next;
            free(gone);
            break;
        }
    }
    return 0;
}

void DoAbout(void) {}
