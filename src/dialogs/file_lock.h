#pragma once

// The structure lock and the administrator password. A lock bit forbids nothing by itself: the
// commands of a locked kind then need the administrator password at the command gate, asked
// once per opened markbook.

#include <array>
#include <cstdint>
#include <string>

namespace qo {

class DialogPort;
class JQotBuffer;
class MarkbookFiles;

// The File Lock dialog: a flags word and five check boxes in tab order, "&Students", "&Tasks",
// "&Classes", "&Outcomes" and "Calc&ulations", each standing for one lock bit of the Methods
// flags.
class TdialQOTFileLock {
public:
    static constexpr int kBoxes = 5;

    // The boxes are checked from the word's bits. With the help hidden, OK and Cancel move up
    // into the places it leaves.
    explicit TdialQOTFileLock(int32_t flags, bool helpHidden = true);

    std::string caption() const;
    std::string boxCaption(int box) const;
    static int32_t boxBit(int box);
    bool helpHidden() const { return m_helpHidden; }
    bool checked(int box) const { return m_checked.at(static_cast<std::size_t>(box)); }
    void setChecked(int box, bool on) { m_checked.at(static_cast<std::size_t>(box)) = on; }
    // Each lock bit set or cleared from its box; every other bit of the word is kept.
    bool ok();
    int32_t flags() const { return m_flags; }

private:
    int32_t m_flags;
    bool m_helpHidden;
    std::array<bool, kBoxes> m_checked{};
};

// The front end shows the dialog modally and answers true when it closed with OK (after ok()).
class FileLockPort {
public:
    virtual ~FileLockPort() = default;
    virtual bool runFileLock(TdialQOTFileLock& dialog) = 0;
};

// File > Advanced > Lock: the dialog on the Methods flags; on OK the new word is stored, the
// markbook marked modified and saved. Answers whether the lock was changed and saved.
bool lockMarkbookStructure(MarkbookFiles& files, JQotBuffer& store, FileLockPort& port);

// Tools > Advanced > Change administrator password: the question, then the new password twice
// (upper-cased, so it is case-insensitive). Two different entries change nothing. The new number
// marks the markbook modified, so it reaches the file with the next save. Answers whether it
// was changed.
bool changeAdministratorPassword(JQotBuffer& store, DialogPort& dialogs);

}  // namespace qo
