#pragma once

// The markbook preferences dialog TdialQOTPreferences: a tree of the markbook's preference
// items and the printer items, each edited in a two-column grid by an edit item that copies
// the item into a table, writes it back and checks it. Everything but the widgets is here: a
// front end shows the tree and the grid and carries the user's edits in.

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qo {

class JDelphiStatus;
class JItem;
class JPreferenceList;
class JQotBuffer;

// ---- edit items ----

class JGridEditItem {
public:
    explicit JGridEditItem(JDelphiStatus& status) : m_status(status) {}
    virtual ~JGridEditItem() = default;
    JGridEditItem(const JGridEditItem&) = delete;
    JGridEditItem& operator=(const JGridEditItem&) = delete;

    // Empties the table and takes the item; the table is loaded from it when first asked for.
    void setItem(JItem* item);
    JItem* item() const { return m_item; }
    int rowCount();
    int colCount() { return 2; }
    std::string cell(int row, int column);
    void setCell(int row, int column, const std::string& text);
    // Writes a loaded table back to the item. False when a value could not be taken (its
    // message is on the status line and its row is the error row); the other rows are taken.
    bool commit();
    int errorRow() const { return m_errorRow; }

    virtual void cellChanged(int /*row*/, int /*column*/) {}
    // The texts a value may take when it is a choice (a flag's two texts, set first); empty
    // when any text may be typed.
    virtual std::vector<std::string> choices(int /*row*/) { return {}; }
    virtual void load();
    virtual bool store() { return true; }
    virtual bool validate() { return true; }

protected:
    void ensureLoaded();
    bool refuse(int message, int row);
    // Column 1 of rows 1 onward as numbers: a text that is not a number reads as -1.
    double rowValue(int row);
    std::vector<std::array<std::string, 2>> m_table;
    JDelphiStatus& m_status;

private:
    JItem* m_item = nullptr;
    bool m_loaded = false;
    int m_errorRow = -1;
};

// One row per column of the item's column view: the column's name and its text.
class JStringEditItem : public JGridEditItem {
public:
    using JGridEditItem::JGridEditItem;
    void cellChanged(int row, int column) override;
    std::vector<std::string> choices(int row) override;
    void load() override;
    bool store() override;
    // A whole-number column holding anything but a whole number is refused here, so that it
    // never reaches the item.
    bool validate() override;
};

class JStringPreferenceEditItem : public JStringEditItem {
public:
    using JStringEditItem::JStringEditItem;
};

class JRangeEditItem : public JStringPreferenceEditItem {
public:
    using JStringPreferenceEditItem::JStringPreferenceEditItem;
    bool validate() override;
};

class JStandardiseEditItem : public JStringPreferenceEditItem {
public:
    using JStringPreferenceEditItem::JStringPreferenceEditItem;
    bool validate() override;
};

// The list editors: one row per "|"-separated entry of the item's Str A.
class JGradePreferenceEditItem : public JGridEditItem {
public:
    static constexpr int kStoredRows = 30;
    using JGridEditItem::JGridEditItem;
    bool store() override;
    virtual int listField() const;
    virtual int valueHeading() const = 0;
    virtual int rowLabel() const = 0;
};

class JGradeEditItem : public JGradePreferenceEditItem {
public:
    using JGradePreferenceEditItem::JGradePreferenceEditItem;
    void load() override;
    int valueHeading() const override;
    int rowLabel() const override;
};

class JOutcomeEditItem : public JGradeEditItem {
public:
    using JGradeEditItem::JGradeEditItem;
    int valueHeading() const override;
    int rowLabel() const override;
};

// The values that go with the names of a linked grades (or descriptors) editor.
class JPercentEditItem : public JGradePreferenceEditItem {
public:
    JPercentEditItem(JDelphiStatus& status, JGridEditItem& names)
        : JGradePreferenceEditItem(status), m_names(names) {}
    void load() override;
    bool validate() override;
    int valueHeading() const override;
    int rowLabel() const override;

private:
    JGridEditItem& m_names;
};

class JCutoffEditItem : public JPercentEditItem {
public:
    using JPercentEditItem::JPercentEditItem;
    bool validate() override;
    int valueHeading() const override;
};

// ---- the dialog ----

class TdialQOTPreferences {
public:
    struct Node {
        std::string caption;
        bool group = false;
        JItem* item = nullptr;  // null for a group
        JGridEditItem* editor = nullptr;
    };

    // Built over the markbook's items and the printer items; the user's defaults go to
    // userDefaults (may be null). Refusals go to the status line.
    TdialQOTPreferences(JQotBuffer& store, JPreferenceList* userDefaults,
                        std::vector<JItem*> printers, JDelphiStatus& status);
    ~TdialQOTPreferences();
    TdialQOTPreferences(const TdialQOTPreferences&) = delete;
    TdialQOTPreferences& operator=(const TdialQOTPreferences&) = delete;

    static std::string caption();  // "Preferences"
    const std::vector<Node>& nodes() const { return m_nodes; }
    // Shows a node that carries an item, after writing back the one shown so far. False when
    // that one could not be written back: it stays shown.
    bool select(int node);
    int current() const { return m_current; }
    JGridEditItem* editor() const;
    // The node of an item's key (1..13), or -1.
    int nodeOf(int preferenceKey) const;

    // OK: true when everything was stored and the dialog closes; otherwise the failing node is
    // current and its editor's error row says which row to show.
    bool ok();
    // Cancel: every item as it was when the dialog opened.
    void cancel();

private:
    JQotBuffer& m_store;
    JPreferenceList* m_userDefaults;
    JDelphiStatus& m_status;
    std::vector<Node> m_nodes;
    std::vector<std::unique_ptr<JGridEditItem>> m_editors;
    std::vector<std::pair<JItem*, std::unique_ptr<JItem>>> m_backup;
    int32_t m_taskColumnWidth = 0;
    int m_current = -1;
};

}  // namespace qo
