#pragma once

// The window's commands as data: for each its identifier (the name of the item that runs it),
// where it stands in the menus, its caption, shortcut, logged name, the conditions the gate
// checks and its icon. The window builds its menu items from these rows and gives each its
// handler; a command reached through another item (Edit > Delete on a task, Edit > Calculation
// on the Outcomes page) has a row of its own that names that item.

#include <cstdint>
#include <span>
#include <string_view>

namespace qo {

inline constexpr int kNoLoggedName = -1;

struct CommandRow {
    std::string_view id = {};
    // The captions of the menus it stands in, outermost first, 0 after the last; all 0 for a
    // command without a menu item of its own.
    int menu[2] = {0, 0};
    int caption = 0;  // the item's caption; 0 where the window makes it (a recent file's name)
    std::string_view keys = {};  // the shortcut in portable form ("Ctrl+Shift+F5"), empty for none
    int logged = kNoLoggedName;  // the catalogue number of the name the action log gets
    uint32_t gate = 0;           // the gate's conditions (kGate...)
    std::string_view icon = {};  // the icon's theme name, empty for none
    int hint = 0;                // the toolbar button's hint, 0 for the item's own
    std::string_view via = {};   // the item that runs it when it has none of its own
};

// Every row, in the order the menus show them.
std::span<const CommandRow> commandTable();
// The row of that identifier; a name that is not in the table is a fault of the caller.
const CommandRow& commandRow(std::string_view id);

}  // namespace qo
