#pragma once

// The help: a file of topics, each a section name, a topic name and a text of paragraph markup,
// read once at start-up. The topics of the section "Tip of the day" become numbered tips, one of
// which greets a teacher who starts the program without a markbook.
//
// The file holds, for every topic, the section line, the name line and the text, which ends at a
// line starting with "_" (the divider) or at the end of the file. Empty lines between topics are
// skipped, and so are entries left empty (two dividers in a row).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/item.h"
#include "model/item_descriptor.h"
#include "model/item_list.h"
#include "pages/paragraphs.h"

namespace qo {

// Fields of a help topic item.
inline constexpr int kTopicKey = 0;
inline constexpr int kTopicName = 1;
inline constexpr int kTopicFlags = 2;
inline constexpr int kTopicSection = 3;
inline constexpr int kTopicText = 4;

// Topic flag: the tip shown at start-up.
inline constexpr int32_t kTopicShownAtStart = 2;

class JHelpList {
public:
    // Picks a whole number from lo to hi, both included.
    using Pick = std::function<int(int lo, int hi)>;

    JHelpList();
    // Reads the help file; a file that cannot be read leaves the help empty.
    explicit JHelpList(const std::string& fileName);
    ~JHelpList();
    JHelpList(const JHelpList&) = delete;
    JHelpList& operator=(const JHelpList&) = delete;

    // The topics of the bytes of a help file, after the ones already read.
    void read(std::string_view bytes);

    const JItemList& topics() const { return *m_topics; }
    int count() const { return m_topics->count(); }
    JItem* topic(int index) const { return m_topics->at(index); }
    bool isEmpty() const { return m_topics->isEmpty(); }

    // The first topic of that name, or none.
    JItem* findByName(std::string_view name) const;

    int tipCount() const { return m_tips; }
    // The number of tips before the divider (all of them when the file has none).
    int tipsBeforeDivider() const { return m_divider < 0 ? m_tips : m_divider; }
    // The name of the tip to show: the first on the first start, otherwise one of the others
    // picked at random (of all the tips, or of those before the divider); empty without tips.
    std::string tipName(bool first, bool all) const;
    std::string tipName(bool first, bool all, const Pick& pick) const;

    // The position of the first topic at or after start whose text holds text (case ignored),
    // searching again from the first topic when none follows; -1 when no topic holds it.
    int findText(std::string_view text, int start) const;

private:
    void addTopic(std::string section, std::string name, std::string text);

    std::unique_ptr<JItemDescriptor> m_descriptor;
    std::unique_ptr<JItemList> m_topics;
    int m_tips = 0;
    int m_divider = -1;
};

// The help file's path: the program files' folder and the program's base name.
std::string helpFileName(const std::string& programFolder, const std::string& baseName);
// The message of a help command refused because no topic was read.
std::string helpMissingMessage(const std::string& baseName);

// The tree of the help: the root "Help", a node for each section and, under it, its topics. The
// first topic sits directly under the root.
struct HelpTreeNode {
    std::string name;
    int topic = -1;  // the topic's position; -1 for the root and the section nodes
    std::vector<HelpTreeNode> children;
};
// Tips are named in the tree by the first words of their text, cut at a word.
HelpTreeNode buildHelpTree(const JHelpList& help);
std::string tipCaption(std::string_view tipText);

// Find text in help: remembers where the next search starts and the texts searched for.
class JHelpFinder {
public:
    static constexpr std::size_t kHistorySize = 20;

    struct Result {
        int topic = -1;       // the topic found, or -1
        std::string message;  // why nothing was found (empty when found)
    };

    // The next topic holding the text of the find box (trimmed). A found text goes to the top of
    // the history and the next search starts after the topic.
    Result find(const JHelpList& help, std::string_view boxText);
    // Contents and Index start the search again at the first topic.
    void reset() { m_position = 0; }
    int position() const { return m_position; }
    const std::vector<std::string>& history() const { return m_history; }

private:
    int m_position = 0;
    std::vector<std::string> m_history;
};

// A topic's text as paragraphs: one paragraph a line, and a run of empty lines as one blank line.
void addTopicParagraphs(std::string_view text, JParagraphBuffer& buffer);

// The paragraph content of one topic for the help pages.
class JHelpTopicParagraph : public JParagraphMaker {
public:
    JHelpTopicParagraph(const JItem& topic, const JRendererFlags& flags)
        : JParagraphMaker(flags), m_topic(topic) {}

protected:
    void writeBody(JParagraphBuffer& buffer) override;

private:
    const JItem& m_topic;
};

}  // namespace qo
