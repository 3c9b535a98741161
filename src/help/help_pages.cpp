/*
 * Lays help topics out as paragraph pages through JAppGraphicsPages and records in m_shown whether
 * the pages hold one topic, all of them or nothing. showTopic and showAll both clear first and
 * then call renderTopic, which turns a topic's text into paragraphs and gives them to the page
 * engine with a section header and a name footer. renderAgain replays whichever of the two last
 * ran. startupTip picks a tip by name through JHelpList and marks that topic with the start-up
 * flag.
 */
#include "help/help_pages.h"

#include "foundation/clipboard.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table.h"
#include "pages/paragraphs.h"

namespace qo {

std::string JHelpHeaderRendererFactory::headerText() {
    return formatMessage(kMsgHelpHeader, {}, {"", m_section});
}

std::string JHelpFooterRendererFactory::footerText(int32_t pageNumber) {
    return formatMessage(kMsgHelpFooter, {pageNumber}, {m_name});
}

JHelpPages::JHelpPages(const JHelpList& help, JGraphics* screen) : m_help(help), m_pages(screen) {
    // Help pages have none of the report options; their font is the printer's.
    m_flags.fontSize = 10;
}

void JHelpPages::clear() {
    m_pages.clear();
    m_shown = kNoTopic;
}

void JHelpPages::renderTopic(int index) {
    const JItem* topic = m_help.topic(index);
    // A position outside the list gives no topic, and nothing is laid out.
    if (topic == nullptr) return;
    JHelpTopicParagraph maker(*topic, m_flags);
    JParagraphBuffer buffer = maker.make();
    JParagraphRendererFactory body(&m_flags);
    JHelpHeaderRendererFactory header(topic->getValue(kTopicSection));
    JHelpFooterRendererFactory footer(topic->getValue(kTopicName));
    // The header carries the topic's section, and the footer carries its name and the page number.
    m_pages.renderContent(kDocumentHelp, m_flags, PageText(buffer.take()), body, header, &footer);
}

void JHelpPages::showTopic(int index) {
    clear();
    if (index < 0 || index >= m_help.count()) return;
    renderTopic(index);
    m_shown = index;
}

void JHelpPages::showAll(const std::function<void(int)>& progress) {
    clear();
    for (int i = 0; i < m_help.count(); ++i) {
        renderTopic(i);
        if (progress) progress(i);
    }
    if (m_help.count() > 0) m_shown = kAllTopics;
}

void JHelpPages::renderAgain() {
    // Copied before the pages are rebuilt, because showAll and showTopic both begin with clear,
    // which resets m_shown to kNoTopic.
    const int shown = m_shown;
    int current = 0;
    for (int i = 0; i < m_pages.pageCount(); ++i)
        if (m_pages.pageAt(i) == m_pages.currentPage()) current = i;
    if (shown == kAllTopics) {
        showAll();
    } else if (shown >= 0) {
        showTopic(shown);
    } else {
        return;
    }
    // The old page's index is replayed as nextPage steps: if the third page (index 2) was current,
    // the rebuilt pages are advanced twice.
    for (int i = 0; i < current; ++i) m_pages.nextPage();
}

bool JHelpPages::copyToClipboard(JClipboard& clipboard) {
    if (m_pages.currentPage() == nullptr) return false;
    JStringTable table;
    m_pages.exportForClipboard(table);
    JStringTableClipboardWriter writer(clipboard);
    table.write(writer, true);
    return true;
}

int JHelpPages::startupTip(bool firstStart, bool markbookOpen) {
    if (markbookOpen) return -1;
    const std::string name = m_help.tipName(firstStart, true);
    if (name.empty()) return -1;
    JItem* tip = m_help.findByName(name);
    if (tip == nullptr) return -1;
    // findByName answers a writable item even though the help is held const, so the mark lands on
    // the list's own topic.
    tip->setBits(kTopicFlags, kTopicShownAtStart);
    // The value answered is the topic's key field.
    return tip->getInt(kTopicKey);
}

}  // namespace qo
