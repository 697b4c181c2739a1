// The module settings page ("DLGMODULE", "DLGBITMAP" for Bitmap): one generated row of controls
// per declared control slot of an instance, ten rows a page, written straight into the instance.
// The rows come only from what the instance's kind declared; no kind has page code of its own.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "config/slot_row.h"
#include "framework/module_instance.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace vivix {

struct ConfigState;

inline constexpr int kRowsPerPage = 10;

// The page; Qt owns the widget, the functions below do the work. The instance must outlive it.
struct ModulePage : QWidget {
    ModulePage(ConfigState& cs, ModuleInstance& instance, QWidget* parent);

    ConfigState& cs;
    ModuleInstance& instance;
    std::array<SlotRow, kControlSlotCount> rows{};
    QGroupBox* group = nullptr;    // 1038
    QWidget* pager = nullptr;      // 1319: up goes to the previous page
    QLabel* pageLabel = nullptr;   // 1320
    QLineEdit* fileBox = nullptr;  // 1292 (Bitmap)
};

// createModulePage: the page for `instance` inside `parent` ("DLGMODULE" or "DLGBITMAP"). The
// Sequencer has a page of its own and gets none here (null). Dialog thread.
ModulePage* createModulePage(ConfigState& cs, QWidget* parent, ModuleInstance& instance);

// fillModulePage: every declared slot's row from the instance, shown by page, and the paging
// controls. Dialog thread.
void fillModulePage(ModulePage& page);

// showSlotRow: which of the row's controls the source shows (value for "Set", range for
// "Random", range and sense for the driven sources).
void showSlotRow(ModulePage& page, int slot, int32_t source);

// The highest declared slot, or -1.
int highestDeclaredSlot(const ModuleInstance& instance);

}  // namespace vivix
