#pragma once

// The window's Help page: the find box and the tree of sections and topics on the left, the
// topic's pages on the right with their own toolbar. The page reads the help once; the window
// runs its commands (Contents, Index, Browse all topics, Find text, paging, zoom, font size,
// printing and copying) through the command gate and calls the operations here.

#include <memory>
#include <string>

#include <QWidget>

#include "help/help_list.h"
#include "help/help_pages.h"

class QComboBox;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qo {
class JClipboard;
class JItem;
}  // namespace qo

namespace qo::gui {

class PagePane;

class HelpPage : public QWidget {
    Q_OBJECT
public:
    // The tree item's data role that holds the topic's position (-1 for the root and sections).
    static constexpr int kTopicRole = Qt::UserRole + 1;

    explicit HelpPage(QWidget* parent = nullptr);
    ~HelpPage() override;

    // Reads the help file and builds the tree; a file that cannot be read leaves the help empty.
    void loadHelp(const std::string& path);
    const JHelpList& help() const { return *m_help; }
    JHelpPages& helpPages() { return *m_pages; }
    bool hasTopics() const { return !m_help->isEmpty(); }
    bool hasPages() const;
    void setPrinter(const JItem* printer);

    PagePane* pane() const { return m_pane; }
    QTreeWidget* tree() const { return m_tree; }
    QComboBox* findBox() const { return m_findBox; }
    QToolBar* toolBar() const { return m_toolBar; }

    // Help|Contents: the tree folded, the first topic selected (and shown).
    void contents();
    // Help|Index: the root selected and the whole tree unfolded.
    void index();
    // Help|Browse all topics: every topic in the pages; progress hears each topic's position.
    void browseAll(const std::function<void(int)>& progress);
    // Help|Find text with the find box's text: the next topic holding it is selected and shown.
    // Answers the message that says why nothing was found, empty when a topic was.
    std::string findText();
    // Shows the topic at that position as if its node were selected.
    void showTopic(int topic);
    // The start-up tip: the topic shown fitting the page's width.
    void showStartupTip(int topic);
    // The zoom modes of the page pane; the topic is laid out again first.
    void setZoomMode(int mode);
    // After the font size, the orientation or the printer changed.
    void renderAgain();
    bool copyToClipboard(JClipboard& clipboard);

signals:
    // Enter in the find box.
    void findRequested();

private:
    void buildTree();
    QTreeWidgetItem* nodeOf(int topic) const;
    void nodeSelected(QTreeWidgetItem* item);
    void pagesChanged();
    void updatePageLabel(int index, int count);

    std::unique_ptr<JHelpList> m_help;
    std::unique_ptr<JHelpPages> m_pages;
    JHelpFinder m_finder;
    QComboBox* m_findBox = nullptr;
    QTreeWidget* m_tree = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_pageLabel = nullptr;
    PagePane* m_pane = nullptr;
    bool m_selecting = false;
};

}  // namespace qo::gui
