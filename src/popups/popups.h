#pragma once

// The popup objects through which the system asks the user: a caller prepares one (caption,
// label, value, flags), runs it and reads the result. Each makes the box of boxes.h and shows
// it through the ports of dialog_ports.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "popups/boxes.h"
#include "popups/dialog_ports.h"

namespace qo {

// ---------------------------------------------------------------------------------------------
// Popup objects: what callers use

// Caption and label default to catalogue texts until prepare replaces them; prepare keeps a
// copy of each given text and replaces only those given.
class JPopup {
public:
    JPopup(PopupPort& port, int captionNumber, int labelNumber);
    virtual ~JPopup() = default;
    const std::string& caption() const { return m_caption; }
    const std::string& label() const { return m_label; }
    uint32_t flags() const { return m_flags; }
    void setHelpNumber(int number) { m_helpNumber = number; }

protected:
    void prepareTexts(const std::optional<std::string>& caption,
                      const std::optional<std::string>& label);
    PopupPort& m_port;
    std::string m_caption;
    std::string m_label;
    uint32_t m_flags = 0;
    int m_helpNumber = 0;
};

class JInputPopup : public JPopup {
public:
    explicit JInputPopup(PopupPort& port);
    void prepare(const std::optional<std::string>& caption, const std::optional<std::string>& label,
                 uint32_t flags, const std::optional<std::string>& value);
    // Flag 256 is added; the number becomes the value as decimal text.
    void prepareNumber(const std::optional<std::string>& caption,
                       const std::optional<std::string>& label, uint32_t flags, int32_t minimum,
                       int32_t maximum, int32_t number);
    bool run();
    std::string result() const { return m_value; }
    // The whole number taken by a number entry (0 when the text holds none).
    int32_t number() const;

private:
    std::string m_value;
    int32_t m_minimum = kInputMinimumDefault;
    int32_t m_maximum = kInputMaximumDefault;
};

class JFolderPopup : public JPopup {
public:
    explicit JFolderPopup(PopupPort& port);
    void prepare(const std::optional<std::string>& caption, const std::optional<std::string>& label,
                 uint32_t flags, const std::optional<std::string>& value);
    bool run();
    std::string result() const { return m_value; }

private:
    std::string m_value;
};

class JMemoPopup : public JPopup {
public:
    explicit JMemoPopup(PopupPort& port);
    void prepare(const std::optional<std::string>& caption, const std::optional<std::string>& label,
                 uint32_t flags, const std::optional<std::string>& value);
    bool run();
    std::string result() const { return m_value; }

private:
    std::string m_value;
};

// The list popups show the texts of the caller's items; the chosen item is handed back as the
// caller's own item. The items stay the caller's and must outlive the popup's use.
using PopupItems = JObjectManager<JVectorString>;

class JSelectPopup : public JPopup {
public:
    explicit JSelectPopup(PopupPort& port);
    void prepare(const std::optional<std::string>& caption, const std::optional<std::string>& label,
                 int initialIndex, PopupItems& items);
    bool run();
    // The chosen item, or null.
    JVectorString* result() const { return m_result; }

protected:
    // The combo popup: the same with a drop-down list.
    JSelectPopup(PopupPort& port, bool combo);

private:
    bool m_combo = false;
    PopupItems* m_items = nullptr;
    int m_initial = -1;
    JVectorString* m_result = nullptr;
};

class JComboPopup : public JSelectPopup {
public:
    explicit JComboPopup(PopupPort& port) : JSelectPopup(port, true) {}
};

class JMultiSelectPopup : public JPopup {
public:
    explicit JMultiSelectPopup(PopupPort& port);
    void prepare(const std::optional<std::string>& caption, const std::optional<std::string>& label,
                 PopupItems& items);
    bool run();
    // The chosen items in list order, not owned.
    PopupItems& chosen() { return m_chosen; }

private:
    PopupItems* m_items = nullptr;
    PopupItems m_chosen;
};

class JOrderPopup : public JPopup {
public:
    explicit JOrderPopup(PopupPort& port);
    void prepare(const std::optional<std::string>& caption, const std::optional<std::string>& label,
                 PopupItems& items);
    // On OK the caller's i-th item receives the text and data of the list's i-th row.
    bool run();

private:
    PopupItems* m_items = nullptr;
};

class JStringGridPopup : public JPopup {
public:
    explicit JStringGridPopup(PopupPort& port);
    // The table stays the caller's; OK writes every grid cell back into it.
    void prepare(const std::optional<std::string>& caption, const std::optional<std::string>& label,
                 uint32_t flags, JTable& table);
    void setColumnWidths(int first, int others);
    bool run();

private:
    JTable* m_table = nullptr;
    int m_firstWidth = 64;
    int m_defaultWidth = 64;
};

// Wrappers over the file dialogs.
class JFileOpenPopup {
public:
    JFileOpenPopup(FileChooserPort& port, std::string title, std::string filter = {});
    bool execute();
    void setFileName(std::string name) { m_dialog.fileName = std::move(name); }
    const std::string& fileName() const { return m_dialog.fileName; }
    int fileCount() const { return static_cast<int>(m_dialog.files.size()); }
    // Raises JArrayIndexOutofBoundsException outside 0..fileCount()-1.
    const std::string& fileAt(int index) const;
    FileDialog& dialog() { return m_dialog; }

private:
    FileChooserPort& m_port;
    FileDialog m_dialog;
};

class JFileSavePopup {
public:
    JFileSavePopup(FileChooserPort& port, std::string title, std::string filter = {});
    bool execute();
    void setFileName(std::string name) { m_dialog.fileName = std::move(name); }
    const std::string& fileName() const { return m_dialog.fileName; }
    FileDialog& dialog() { return m_dialog; }

private:
    FileChooserPort& m_port;
    FileDialog m_dialog;
};

}  // namespace qo
