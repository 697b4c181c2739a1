/* The Vivix plug-in kit: everything a plug-in module needs, in plain C.
 *
 * A plug-in module is a shared library in the plug-in folder ("PlugInDir"; without the value
 * $XDG_DATA_HOME/vivix/PlugIns). It exports the entry functions declared below under their own
 * names; the saver binds them when it loads a display holding a PlugIn instance:
 *
 *   1. RegisterCallbacks hands the plug-in the host's eleven callbacks, once per binding;
 *   2. DoPreInitializeControls declares the controls (slots 0..31 but 9, which is the host's
 *      "Strength");
 *   3. DoPreInitialize allocates the plug-in's own state, DoInitialize starts the figure (it calls
 *      startControls first), DoDrawFrame draws one step per call and DoClose releases the state.
 *
 * The instance pointer is the host's record, opaque here: keep it, pass it back, never look
 * inside. A plug-in keeps its state per instance (two instances may run side by side) and draws
 * only through the vivix* drawing functions below, which the vivix program itself exports: a
 * plug-in links against nothing else. Everything runs on the saver's drawing thread.
 *
 * Colours are palette-index colours (paletteColour(i), i = 0..235 into the animated palette,
 * which keeps changing colour), or plain RGB 0x00BBGGRR, which draws the nearest of the twenty
 * fixed colours (0 is black, which erases).
 */
#ifndef VIVIX_PLUGIN_H
#define VIVIX_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The kit's version. A plug-in states the version it was built with through
 * VIVIX_PLUGIN_KIT_VERSION_EXPORT (once, in one source file); the host refuses a plug-in that
 * states another one. */
#define VIVIX_PLUGIN_KIT_VERSION 1
#define VIVIX_PLUGIN_EXPORT __attribute__((visibility("default")))
#ifdef __cplusplus /* a const object of C++ is local to its file unless declared extern */
#define VIVIX_PLUGIN_KIT_VERSION_EXPORT \
    extern "C" VIVIX_PLUGIN_EXPORT const int32_t VivixPlugInKitVersion = VIVIX_PLUGIN_KIT_VERSION
#else
#define VIVIX_PLUGIN_KIT_VERSION_EXPORT \
    VIVIX_PLUGIN_EXPORT const int32_t VivixPlugInKitVersion = VIVIX_PLUGIN_KIT_VERSION
#endif

/* DoDrawFrame's result that ends its calls for this frame (the saver then pauses 10 ms); 0 lets
 * the saver call it again in the same frame, as often as "Strength" says. */
#define VIVIX_FRAME_DONE 42

/* The common control slots (a plug-in may use any of 0..31 but 9). */
#define VIVIX_SLOT_DURATION 8 /* "Duration": seconds a Random choice keeps the display */
#define VIVIX_SLOT_STRENGTH 9 /* "Strength": declared by the host, never by the plug-in */

/* Control sources for defaultSource: 0 "Set", 1 "Random", 2 "Oscillate", 3 "Volume", ... */
#define VIVIX_SOURCE_SET 0
#define VIVIX_SOURCE_RANDOM 1
#define VIVIX_SOURCE_OSCILLATE 2

typedef struct VivixInstance VivixInstance; /* the host's module instance */
typedef struct VivixSurface VivixSurface;   /* the drawing surface (render target) */

/* ---- the callbacks, in the order RegisterCallbacks receives them ---- */

/* 1. Non-zero while the saver draws; 0 when a long piece of work should stop. */
typedef int32_t (*VivixIsRunning)(void);
/* 2. Declares control `slot`: 1, or 0 and nothing declared for slot 9 or a slot outside 0..31.
 * The name has at most 31 characters ("Ring Step"); defaultSense is 0..10 (10 by custom). */
typedef int32_t (*VivixDeclareControl)(VivixInstance* instance, int32_t slot, const char* name,
                                       int32_t minimum, int32_t maximum, int32_t rangeLo,
                                       int32_t rangeHi, int32_t defaultValue,
                                       int32_t defaultSource, int32_t defaultSense,
                                       int32_t animatable);
/* 3. Non-zero when the slot's source changes over time (re-read it every frame then). */
typedef int32_t (*VivixIsControlLive)(VivixInstance* instance, int32_t slot);
/* 4. The slot's source evaluated now, truncated toward zero. */
typedef int32_t (*VivixEvaluateControl)(VivixInstance* instance, int32_t slot);
/* 5. The same, unrounded. */
typedef float (*VivixEvaluateControlFloat)(VivixInstance* instance, int32_t slot);
/* 6. Rolls the "Random" start values and evaluates the driven controls: first in DoInitialize. */
typedef void (*VivixStartControls)(VivixInstance* instance);
/* 7. The slot's current value. */
typedef int32_t (*VivixGetControlValue)(VivixInstance* instance, int32_t slot);
/* 8. The surface to draw on. */
typedef VivixSurface* (*VivixGetSurface)(VivixInstance* instance);
/* 9, 10. The surface's size in pixels. */
typedef int32_t (*VivixGetWidth)(VivixInstance* instance);
typedef int32_t (*VivixGetHeight)(VivixInstance* instance);
/* 11. The palette-index colour of animated entry `index` (0..235). */
typedef uint32_t (*VivixPaletteColour)(uint16_t index);

/* ---- the entry functions a plug-in exports ---- */

#ifndef VIVIX_PLUGIN_HOST

VIVIX_PLUGIN_EXPORT int32_t RegisterCallbacks(
    VivixIsRunning isRunning, VivixDeclareControl declarePluginControl,
    VivixIsControlLive isControlLive, VivixEvaluateControl evaluateControl,
    VivixEvaluateControlFloat evaluateControlFloat, VivixStartControls startControls,
    VivixGetControlValue getControlValue, VivixGetSurface getSurface, VivixGetWidth getWidth,
    VivixGetHeight getHeight, VivixPaletteColour paletteColour);
VIVIX_PLUGIN_EXPORT int32_t DoPreInitializeControls(VivixInstance* instance);
VIVIX_PLUGIN_EXPORT int32_t DoPreInitialize(VivixInstance* instance);
VIVIX_PLUGIN_EXPORT int32_t DoInitialize(VivixInstance* instance);
VIVIX_PLUGIN_EXPORT int32_t DoDrawFrame(VivixInstance* instance);
VIVIX_PLUGIN_EXPORT int32_t DoClose(VivixInstance* instance);
/* Optional; the host keeps it and never calls it. */
VIVIX_PLUGIN_EXPORT void DoAbout(void);
#endif

/* ---- drawing on the surface (exported by the vivix program) ---- */

typedef struct VivixPoint {
    int32_t x;
    int32_t y;
} VivixPoint;

/* Pens, brushes: handles, 0 for none. Select one, draw, select the stock object back and delete
 * your own before DoDrawFrame returns. */
typedef uint32_t VivixObject;

#define VIVIX_PEN_SOLID 0
#define VIVIX_PEN_NULL 1 /* draws nothing: a figure with only its fill */

#define VIVIX_WHITE_BRUSH 1
#define VIVIX_BLACK_BRUSH 2
#define VIVIX_NULL_BRUSH 3 /* fills nothing: a figure with only its outline */
#define VIVIX_WHITE_PEN 4
#define VIVIX_BLACK_PEN 5
#define VIVIX_NULL_PEN 6

/* A stock object (one of the VIVIX_*_BRUSH / VIVIX_*_PEN numbers; 0 for any other number). */
VivixObject vivixStockObject(int32_t which);
/* A pen: width 0 or 1 is one pixel, wider pens have round ends. */
VivixObject vivixCreatePen(VivixSurface* surface, int32_t style, int32_t width, uint32_t colour);
VivixObject vivixCreateSolidBrush(VivixSurface* surface, uint32_t colour);
/* Selects a pen or brush; returns the one of its kind selected before (0 for a bad handle). */
VivixObject vivixSelectObject(VivixSurface* surface, VivixObject object);
/* Deletes an own pen or brush (a selected one goes when it is deselected). 1 when deleted. */
int32_t vivixDeleteObject(VivixSurface* surface, VivixObject object);

/* Mix modes: how the pen or brush combines with what is there. */
#define VIVIX_MIX_BLACK 1
#define VIVIX_MIX_NOT 6      /* inverts what is there */
#define VIVIX_MIX_XOR_PEN 7  /* what is there XOR the pen */
#define VIVIX_MIX_NOP 11     /* leaves it */
#define VIVIX_MIX_COPY_PEN 13 /* the pen, the default */
#define VIVIX_MIX_WHITE 16
/* Sets the mix mode (1..16); returns the one before, or 0 and nothing changed for another value. */
int32_t vivixSetMixMode(VivixSurface* surface, int32_t mode);

/* Lines with the pen: a line draws its start pixel and leaves out its end pixel. */
void vivixMoveTo(VivixSurface* surface, int32_t x, int32_t y);
void vivixLineTo(VivixSurface* surface, int32_t x, int32_t y);
void vivixPolyline(VivixSurface* surface, const VivixPoint* points, int32_t count);
/* Cubic Bezier curves: a start point, then three points (control, control, end) per curve. */
void vivixPolyBezier(VivixSurface* surface, const VivixPoint* points, int32_t count);

/* Filled figures: outlined with the pen, filled with the brush. Right and bottom edges of
 * ellipses and rectangles are left out. */
void vivixPolygon(VivixSurface* surface, const VivixPoint* points, int32_t count);
void vivixEllipse(VivixSurface* surface, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
void vivixRectangle(VivixSurface* surface, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);

/* Pixels: one pixel set through the mix mode; read-back as RGB (0xFFFFFFFF outside the surface)
 * and the animated entry nearest to a colour (0..235). */
void vivixSetPixel(VivixSurface* surface, int32_t x, int32_t y, uint32_t colour);
uint32_t vivixGetPixel(VivixSurface* surface, int32_t x, int32_t y);
int32_t vivixNearestPaletteIndex(VivixSurface* surface, uint32_t colour);

/* Block copies within the surface; source pixels off the surface leave theirs alone, an
 * overlapping copy acts as if through a temporary. Negative extents of a stretched copy mirror. */
#define VIVIX_COPY_SOURCE 0 /* the source */
#define VIVIX_COPY_INVERT 1 /* the target XOR the source */
#define VIVIX_COPY_AND 2    /* the target AND the source */
#define VIVIX_COPY_PAINT 3  /* the target OR the source */
#define VIVIX_COPY_BLACK 4  /* black, no source */
/* 1 when copied, 0 for an unknown operation. */
int32_t vivixCopyBlock(VivixSurface* surface, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t sourceX, int32_t sourceY, int32_t operation);
int32_t vivixStretchBlock(VivixSurface* surface, int32_t x, int32_t y, int32_t width,
                          int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                          int32_t sourceHeight, int32_t operation);

#ifdef __cplusplus
}
#endif

#endif /* VIVIX_PLUGIN_H */
