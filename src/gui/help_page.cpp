/*
 * A Help page widget with a find box and a tree of sections and topics on the left, and the chosen
 * topic's rendered pages on the right with a toolbar and a page-number label. The help list holds
 * the topics, and the pages object, built over a reference to it, renders them. The pane only
 * borrows the pages' page set, so it is detached before the pages are replaced or destroyed.
 * Selecting a node passes the topic index stored in kTopicRole to the pages, then refreshes the
 * pane and the label. While m_selecting is set, that path is skipped during rebuilds and
 * programmatic selection.
 */
#include "gui/help_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "gui/page_pane.h"

namespace qo::gui {

// m_pages is built from *m_help, which works only because m_help is declared, and so initialised,
// before m_pages.
HelpPage::HelpPage(QWidget* parent)
    : QWidget(parent),
      m_help(std::make_unique<JHelpList>()),
      m_pages(std::make_unique<JHelpPages>(*m_help)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("helpSplitter"));
    layout->addWidget(splitter);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 0, 4);
    auto* findRow = new QHBoxLayout;
    auto* findLabel = new QLabel(fromCp1252(message(kMsgFindLabel)), left);
    m_findBox = new QComboBox(left);
    m_findBox->setObjectName(QStringLiteral("helpFindBox"));
    m_findBox->setEditable(true);
    m_findBox->setInsertPolicy(QComboBox::NoInsert);  // the history is kept by the finder
    m_findBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    findLabel->setBuddy(m_findBox);
    findRow->addWidget(findLabel);
    findRow->addWidget(m_findBox, 1);
    leftLayout->addLayout(findRow);
    connect(m_findBox->lineEdit(), &QLineEdit::returnPressed, this, &HelpPage::findRequested);

    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("helpTree"));
    m_tree->setAccessibleName(fromCp1252(message(kMsgTopicsName)));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    leftLayout->addWidget(m_tree, 1);
    // The signal also fires with a null item when the tree is cleared; nodeSelected ignores that
    // case.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { nodeSelected(item); });

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_toolBar = new QToolBar(right);
    m_toolBar->setObjectName(QStringLiteral("helpToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    rightLayout->addWidget(m_toolBar);
    m_pane = new PagePane(right);
    m_pane->setObjectName(QStringLiteral("helpPane"));
    m_pane->setAccessibleName(fromCp1252(message(kMsgPagesName)));
    rightLayout->addWidget(m_pane, 1);
    m_pageLabel = new QLabel(right);
    m_pageLabel->setObjectName(QStringLiteral("helpPageLabel"));
    m_pageLabel->setContentsMargins(6, 2, 6, 2);
    rightLayout->addWidget(m_pageLabel);
    // Paging inside the pane reaches the label here, without going through pagesChanged.
    connect(m_pane, &PagePane::pageChanged, this,
            [this](int index, int count) { updatePageLabel(index, count); });

    splitter->addWidget(left);
    splitter->addWidget(right);
    // The left side keeps its width when the page is resized, and the right side takes any extra
    // width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 700});
    // The pane holds a pointer into m_pages, so it must be cleared whenever m_pages goes away.
    m_pane->setPages(&m_pages->pages());
}

HelpPage::~HelpPage() {
    // Members are destroyed after this body, but the pane is a child destroyed later by QWidget,
    // so it must not keep pointing at pages that are already freed.
    m_pane->setPages(nullptr);
}

void HelpPage::loadHelp(const std::string& path) {
    // Order matters: the pane is detached first, then the pages, which refer to the old list, are
    // dropped before that list is replaced.
    m_pane->setPages(nullptr);
    m_pages.reset();
    m_help = std::make_unique<JHelpList>(path);
    m_pages = std::make_unique<JHelpPages>(*m_help);
    m_pane->setPages(&m_pages->pages());
    buildTree();
}

bool HelpPage::hasPages() const {
    return m_pages->pages().pageCount() > 0;
}

void HelpPage::setPrinter(const JItem* printer) {
    m_pages->setPrinter(printer);
}

void HelpPage::buildTree() {
    // Clearing the tree and adding items changes the current item, and without the guard that
    // would show topics while the tree is being built.
    m_selecting = true;
    m_tree->clear();
    const HelpTreeNode root = buildHelpTree(*m_help);
    const QIcon folder = themedIcon("folder");
    const QIcon topic = themedIcon("text-x-generic");
    // Nodes look like what they are: folders hold topics, a topic is a page of text.
    auto add = [&](auto&& self, const HelpTreeNode& node, QTreeWidgetItem* item) -> void {
        item->setText(0, fromCp1252(node.name));
        item->setData(0, kTopicRole, node.topic);
        item->setIcon(0, node.topic < 0 ? folder : topic);
        // The lambda passes itself as self, because a lambda cannot name itself for recursion.
        for (const HelpTreeNode& child : node.children)
            self(self, child, new QTreeWidgetItem(item));
    };
    auto* top = new QTreeWidgetItem(m_tree);
    add(add, root, top);
    top->setExpanded(true);
    m_selecting = false;
}

QTreeWidgetItem* HelpPage::nodeOf(int topic) const {
    // A pre-order walk that returns the first node holding that topic, or null when no node does.
    for (QTreeWidgetItemIterator it(m_tree); *it != nullptr; ++it)
        if ((*it)->data(0, kTopicRole).toInt() == topic) return *it;
    return nullptr;
}

void HelpPage::nodeSelected(QTreeWidgetItem* item) {
    // Set while the tree is rebuilt or its root is selected programmatically.
    if (m_selecting || item == nullptr) return;
    const int topic = item->data(0, kTopicRole).toInt();
    if (topic < 0) return;  // a folder shows nothing of its own
    m_pages->showTopic(topic);
    pagesChanged();
}

void HelpPage::pagesChanged() {
    m_pane->pagesChanged();
    updatePageLabel(m_pane->pageIndex(), m_pane->pageCount());
}

void HelpPage::updatePageLabel(int index, int count) {
    // The pane's index is zero-based, so index 0 of 5 pages is shown as page 1 of 5; with no pages
    // the label is emptied.
    m_pageLabel->setText(count > 0 ? fromCp1252(formatMessage(kMsgPageOfPages, {index + 1, count}))
                                   : QString());
}

void HelpPage::showTopic(int topic) {
    QTreeWidgetItem* node = nodeOf(topic);
    if (node == nullptr) return;
    // setCurrentItem emits nothing when the node is already current, so the selection path is
    // called directly.
    if (m_tree->currentItem() == node) {
        nodeSelected(node);  // selected already: shown again from its first page
    } else {
        m_tree->setCurrentItem(node);
    }
}

void HelpPage::contents() {
    m_finder.reset();
    m_tree->collapseAll();
    // Folded to its sections, which stay in view with the first topic.
    if (QTreeWidgetItem* root = m_tree->topLevelItem(0)) root->setExpanded(true);
    // Topic 0 is the first topic, found through its node.
    showTopic(0);
    // The contents open as wide as the pane, where the text reads at its size.
    setZoomMode(PagePane::kFitWidth);
}

void HelpPage::index() {
    m_finder.reset();
    // Selects the root without showing anything, since the root is a folder.
    m_selecting = true;
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_selecting = false;
    m_tree->expandAll();
}

void HelpPage::browseAll(const std::function<void(int)>& progress) {
    m_selecting = true;
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_selecting = false;
    m_pages->showAll(progress);
    pagesChanged();
}

std::string HelpPage::findText() {
    // A negative topic means nothing was found, and the message says why.
    const JHelpFinder::Result found = m_finder.find(*m_help, toCp1252(m_findBox->currentText()));
    if (found.topic < 0) {
        m_findBox->setFocus();
        return found.message;
    }
    // The box offers the texts found before, the latest first.
    const QString typed = m_findBox->currentText();
    // Clearing the box also clears its edit text, so the typed text is saved and put back.
    m_findBox->clear();
    for (const std::string& text : m_finder.history()) m_findBox->addItem(fromCp1252(text));
    m_findBox->setEditText(typed);
    showTopic(found.topic);
    if (QTreeWidgetItem* node = nodeOf(found.topic)) {
        node->setExpanded(true);
        m_tree->scrollToItem(node);
    }
    // The focus goes to the tree once the page is in view (the window shows it after this).
    QMetaObject::invokeMethod(m_tree, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    return {};
}

void HelpPage::showStartupTip(int topic) {
    // The pages are emptied and the zoom set before the topic is shown, so the tip is rendered at
    // the page width.
    m_pages->clear();
    m_pane->setZoomMode(PagePane::kFitWidth);
    showTopic(topic);
}

void HelpPage::setZoomMode(int mode) {
    // The topic is laid out again and the pane notified before the mode is applied to the fresh
    // pages.
    m_pages->renderAgain();
    m_pane->pagesChanged();
    m_pane->setZoomMode(mode);
}

void HelpPage::renderAgain() {
    m_pages->renderAgain();
    pagesChanged();
}

bool HelpPage::copyToClipboard(JClipboard& clipboard) {
    return m_pages->copyToClipboard(clipboard);
}

}  // namespace qo::gui
