/* The plug-in the binding tests load: it records what the host tells it in `probe`, draws one
 * known picture with the kit's drawing functions, and comes in variants that lack an export,
 * state another kit version or fault (PROBE_NO_CLOSE, PROBE_NO_REGISTER, PROBE_WRONG_VERSION,
 * PROBE_FAULT_CONTROLS, PROBE_FAULT_RESET, PROBE_FAULT_DRAW). It has no DoAbout. */
#include <stddef.h>

#include "probe_record.h"
#include "vivix_plugin.h"

#ifdef PROBE_WRONG_VERSION
VIVIX_PLUGIN_EXPORT const int32_t VivixPlugInKitVersion = VIVIX_PLUGIN_KIT_VERSION + 1;
#else
VIVIX_PLUGIN_KIT_VERSION_EXPORT;
#endif

/* What the tests read back (by the symbol "probe"). */
VIVIX_PLUGIN_EXPORT ProbeRecord probe;

static VivixIsRunning isRunning;
static VivixDeclareControl declareControl;
static VivixIsControlLive isControlLive;
static VivixEvaluateControl evaluateControl;
static VivixEvaluateControlFloat evaluateControlFloat;
static VivixStartControls startControls;
static VivixGetControlValue getControlValue;
static VivixGetSurface getSurface;
static VivixGetWidth getWidth;
static VivixGetHeight getHeight;
static VivixPaletteColour paletteColour;

__attribute__((noinline, unused, no_sanitize("address", "undefined"))) static void fault(void) {
    volatile int* volatile nowhere = NULL;
    *nowhere = 1;
}

#ifndef PROBE_NO_REGISTER
int32_t RegisterCallbacks(VivixIsRunning a, VivixDeclareControl b, VivixIsControlLive c,
                          VivixEvaluateControl d, VivixEvaluateControlFloat e,
                          VivixStartControls f, VivixGetControlValue g, VivixGetSurface h,
                          VivixGetWidth i, VivixGetHeight j, VivixPaletteColour k) {
    isRunning = a;
    declareControl = b;
    isControlLive = c;
    evaluateControl = d;
    evaluateControlFloat = e;
    startControls = f;
    getControlValue = g;
    getSurface = h;
    getWidth = i;
    getHeight = j;
    paletteColour = k;
    ++probe.registerCalls;
    return 0;
}
#endif

int32_t DoPreInitializeControls(VivixInstance* instance) {
    ++probe.controlCalls;
#ifdef PROBE_FAULT_CONTROLS
    fault();
#endif
#ifdef PROBE_FAULT_RESET
    if (probe.controlCalls > 1)
        fault(); /* binds, but faults when its controls are declared again */
#endif
    probe.slot0Result = declareControl(instance, 0, "Size", 1, 100, 1, 100, 10, VIVIX_SOURCE_SET,
                                       10, 1);
    /* Strength is the host's; slots past 31 do not exist. */
    probe.slot9Result = declareControl(instance, VIVIX_SLOT_STRENGTH, "Mine", 0, 5, 0, 5, 3, 0,
                                       10, 0);
    probe.slot32Result = declareControl(instance, 32, "Past", 0, 5, 0, 5, 3, 0, 10, 0);
    probe.slotMinusResult = declareControl(instance, -1, "Before", 0, 5, 0, 5, 3, 0, 10, 0);
    return 0;
}

int32_t DoPreInitialize(VivixInstance* instance) {
    (void)instance;
    ++probe.preInitializeCalls;
    return 0;
}

int32_t DoInitialize(VivixInstance* instance) {
    startControls(instance);
    ++probe.initializeCalls;
    return 0;
}

/* The picture, on a surface of at least 64 x 48: a filled square in entry 5 at 0..9, a line in
 * entry 7 along y = 20 from x = 0 to 19, that square copied to x = 30, an XOR line along y = 30
 * over a filled row, and a red pixel at (60, 40) read back. */
int32_t DoDrawFrame(VivixInstance* instance) {
    ++probe.drawCalls;
    probe.lastInstance = instance;
#ifdef PROBE_FAULT_DRAW
    if (probe.drawCalls == 2)
        fault();
#endif
    VivixSurface* s = getSurface(instance);
    probe.runningAtDraw = isRunning();
    probe.width = getWidth(instance);
    probe.height = getHeight(instance);
    probe.size = getControlValue(instance, 0);
    probe.liveSize = isControlLive(instance, 0) ? evaluateControl(instance, 0) : -1;
    probe.sizeFloat = evaluateControlFloat(instance, 0);

    VivixObject brush = vivixCreateSolidBrush(s, paletteColour(5));
    VivixObject oldBrush = vivixSelectObject(s, brush);
    VivixObject oldPen = vivixSelectObject(s, vivixStockObject(VIVIX_NULL_PEN));
    vivixRectangle(s, 0, 0, 11, 11);
    vivixSelectObject(s, oldPen);
    vivixSelectObject(s, oldBrush);
    vivixDeleteObject(s, brush);

    VivixObject pen = vivixCreatePen(s, VIVIX_PEN_SOLID, 1, paletteColour(7));
    oldPen = vivixSelectObject(s, pen);
    vivixMoveTo(s, 0, 20);
    vivixLineTo(s, 20, 20);
    const VivixPoint row[] = {{0, 30}, {40, 30}};
    vivixPolyline(s, row, 2);
    probe.oldMix = vivixSetMixMode(s, VIVIX_MIX_XOR_PEN);
    probe.badMix = vivixSetMixMode(s, 17);
    const VivixPoint half[] = {{0, 30}, {20, 30}};
    vivixPolyline(s, half, 2); /* entry 7 XOR itself: black again */
    vivixSetMixMode(s, VIVIX_MIX_COPY_PEN);
    vivixSelectObject(s, oldPen);
    vivixDeleteObject(s, pen);

    probe.copied = vivixCopyBlock(s, 30, 0, 10, 10, 0, 0, VIVIX_COPY_SOURCE);
    probe.badCopy = vivixCopyBlock(s, 30, 0, 10, 10, 0, 0, 99);
    vivixSetPixel(s, 60, 40, 0x0000FF);
    probe.readBack = vivixGetPixel(s, 60, 40);
    probe.colourOf7 = paletteColour(7);
    return VIVIX_FRAME_DONE;
}

#ifndef PROBE_NO_CLOSE
int32_t DoClose(VivixInstance* instance) {
    (void)instance;
    ++probe.closeCalls;
    return 0;
}
#endif
