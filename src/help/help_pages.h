#pragma once

// The help pages: the topics of the help laid out by the page engine as paragraph pages, with a
// header that names the section and a footer that names the topic and numbers the page. The
// window shows them on its Help page, and they print and copy as the preview's pages do.

#include <functional>
#include <string>

#include "help/help_list.h"
#include "pages/printing.h"

namespace qo {

class JClipboard;

// " " on the left, " Help" in the centre, the section on the right.
class JHelpHeaderRendererFactory : public JHeaderRendererFactory {
public:
    explicit JHelpHeaderRendererFactory(std::string section) : m_section(std::move(section)) {}
    std::string headerText() override;

private:
    std::string m_section;
};

// The topic's name on the left, the page number on the right.
class JHelpFooterRendererFactory : public JFooterRendererFactory {
public:
    explicit JHelpFooterRendererFactory(std::string name) : m_name(std::move(name)) {}
    std::string footerText(int32_t pageNumber) override;

private:
    std::string m_name;
};

class JHelpPages {
public:
    // What the pages hold besides one topic.
    static constexpr int kNoTopic = -1;
    static constexpr int kAllTopics = -2;

    // The pages are laid out with the screen's graphics when one is given.
    explicit JHelpPages(const JHelpList& help, JGraphics* screen = nullptr);

    const JHelpList& help() const { return m_help; }
    JAppGraphicsPages& pages() { return m_pages; }
    const JRendererFlags& flags() const { return m_flags; }
    void setPrinter(const JItem* printer) { m_pages.setPrinter(printer); }

    // The topic the pages show, kAllTopics after showAll, kNoTopic when empty.
    int shownTopic() const { return m_shown; }
    void clear();
    // The pages of one topic in place of whatever was shown.
    void showTopic(int index);
    // Every topic in file order, one after another; progress hears each topic's position.
    void showAll(const std::function<void(int)>& progress = {});
    // Lays the pages out again, after the zoom, the font size, the orientation or the printer
    // changed; the current page stays as near to where it was as the new pages allow.
    void renderAgain();

    // Copies the pages' text to the clipboard as tab-separated rows; a bullet becomes "*".
    // Answers false when there are no pages.
    bool copyToClipboard(JClipboard& clipboard);

    // The tip to greet a teacher who starts without a markbook: the first tip on the first
    // start, a random later one otherwise. The topic is marked as the start-up tip and its
    // position answered; -1 when the help has no tips or a markbook is open.
    int startupTip(bool firstStart, bool markbookOpen);

private:
    void renderTopic(int index);

    const JHelpList& m_help;
    JAppGraphicsPages m_pages;
    JRendererFlags m_flags;
    int m_shown = kNoTopic;
};

}  // namespace qo
