#pragma once

// The name-editing modes (Edit > Student, Task, Class, Outcome) and their settlement. While a
// mode is on, the grid edits names instead of results; once a mode has been switched on or
// off, the grids leave their editing state, the views are rebuilt and the store checks the
// new names. The settlement runs from the command gate, when a grid loses the focus, from the
// idle processing and when a mode is switched.

#include <cstdint>

namespace qo {

class JQotBuffer;

// The pages of the main window's page container.
enum class ShellPage { Marks = 0, Outcomes = 1, Preview = 2, Help = 3 };

enum class NameEditMode { Student = 0, Task = 1, Class = 2, Outcome = 3 };

class NameEditing {
public:
    bool isOn(NameEditMode mode) const { return m_on[static_cast<int>(mode)]; }
    bool anyOn() const;
    void toggle(NameEditMode mode);
    // Every mode off; marks a switch when one was on.
    void switchAllOff();
    // Whether a mode was switched since the last settlement.
    bool switched() const { return m_switched; }
    void clearSwitched() { m_switched = false; }
    // The idle processing: when a mode is on and the edit delay (seconds; 0 or less never
    // expires) has passed without activity, every mode goes off. Answers whether it did.
    bool expire(int64_t idleMilliseconds, int32_t delaySeconds);

private:
    bool m_on[4] = {false, false, false, false};
    bool m_switched = false;
};

// The grids' side of a settlement.
class GridEditing {
public:
    virtual ~GridEditing() = default;
    virtual void leaveMarksEditing() = 0;
    virtual void leaveOutcomesEditing() = 0;
};

// Settles when a mode was switched since the last settlement: the grid of the shown page
// leaves its editing state and its refreshes are posted (marks page: view, status line, marks
// grid, tabs and the names-settled kind; outcomes page: the outcomes grid); then the store
// checks task and outcome names and the switch is forgotten. Answers whether it settled.
bool settleEdits(NameEditing& modes, ShellPage page, GridEditing& grids, JQotBuffer& store);

}  // namespace qo
