#include "help/help_list.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

constexpr int kTopicCapacity = 255;
constexpr int32_t kTopicDescriptorKind = 2;

std::unique_ptr<JItemDescriptor> makeTopicDescriptor() {
    // The name and section are short; the text has no limit in practice (a long topic is still
    // one topic), its width only documents what the help pages are written for.
    return std::make_unique<JItemDescriptor>(
        "help topic", std::vector<std::string>{"Key", "Name", "Flags", "Section", "Text"},
        std::vector<uint32_t>{kFieldInt | kFieldKeyMark | 10, kFieldText | kFieldNameField | 255,
                              kFieldInt | kFieldFlagsField | 10, kFieldText | kFieldHidden | 63,
                              kFieldText | kFieldHidden | 1023},
        std::vector<std::string>{"0", "Topic", "0", "", ""}, kDescriptorNoKeyIndex,
        kTopicDescriptorKind);
}

bool belowBlank(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

// Reads a help file from the front: every step stops at the end of the bytes.
class TopicScanner {
public:
    explicit TopicScanner(std::string_view bytes) : m_s(bytes) {}

    bool atEnd() const { return m_pos >= m_s.size(); }

    void skipBelowBlank() {
        while (!atEnd() && belowBlank(m_s[m_pos])) ++m_pos;
    }

    // A divider stands at the start of a line.
    bool atDivider() const {
        return !atEnd() && m_s[m_pos] == '_' && (m_pos == 0 || m_s[m_pos - 1] == '\n');
    }

    // The rest of the divider line goes with it (a row of "_" reads as one divider).
    void skipLine() {
        while (!atEnd() && m_s[m_pos] != '\n' && m_s[m_pos] != '\r') ++m_pos;
    }

    // Up to the next line end (a file written with LF alone reads as well as one with CR LF).
    std::string line() {
        const std::size_t start = m_pos;
        while (!atEnd() && m_s[m_pos] != '\r' && m_s[m_pos] != '\n') ++m_pos;
        return std::string(m_s.substr(start, m_pos - start));
    }

    // Up to the next divider or the end of the file; the line end before the divider stays.
    std::string text() {
        const std::size_t start = m_pos;
        while (!atEnd() && !atDivider()) {
            const std::size_t lf = m_s.find('\n', m_pos);
            m_pos = lf == std::string_view::npos ? m_s.size() : lf + 1;
        }
        return std::string(m_s.substr(start, m_pos - start));
    }

private:
    std::string_view m_s;
    std::size_t m_pos = 0;
};

std::string readFileBytes(const std::string& fileName, bool& ok) {
    std::ifstream in(fileName, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

}  // namespace

JHelpList::JHelpList()
    : m_descriptor(makeTopicDescriptor()),
      m_topics(std::make_unique<JItemList>(kTopicCapacity, *m_descriptor)) {}

JHelpList::JHelpList(const std::string& fileName) : JHelpList() {
    bool ok = false;
    const std::string bytes = readFileBytes(fileName, ok);
    if (ok) read(bytes);
}

JHelpList::~JHelpList() = default;

void JHelpList::read(std::string_view bytes) {
    TopicScanner scan(bytes);
    bool first = true;
    while (!scan.atEnd()) {
        // The first topic's section line is read as it stands (it may be empty); between topics
        // empty lines are skipped, and so are entries holding nothing but a divider.
        if (!first) scan.skipBelowBlank();
        first = false;
        if (scan.atDivider()) {
            scan.skipLine();
            continue;
        }
        std::string section = scan.line();
        scan.skipBelowBlank();
        if (scan.atDivider()) continue;  // a section without a topic
        std::string name = scan.line();
        scan.skipBelowBlank();
        std::string text = scan.text();
        if (scan.atDivider()) scan.skipLine();
        // An entry cut off before its name is not a topic.
        if (!name.empty()) addTopic(std::move(section), std::move(name), std::move(text));
    }
}

void JHelpList::addTopic(std::string section, std::string name, std::string text) {
    if (section == message(kMsgTipSection)) {
        if (name == message(kMsgTipDivider)) {
            m_divider = m_tips;
            return;
        }
        ++m_tips;
        name = formatMessage(kMsgTipName, {m_tips}, {"#"});
        text = formatMessage(kMsgTipText, {}, {name, text});
    }
    auto item = std::make_unique<JItem>(*m_descriptor);
    item->setInt(kTopicKey, count());
    item->set(kTopicName, name);
    item->set(kTopicSection, section);
    item->set(kTopicText, text);
    m_topics->push(std::move(item));
}

JItem* JHelpList::findByName(std::string_view name) const {
    for (JItem* item : *m_topics) {
        if (item->getValue(kTopicName) == name) return item;
    }
    return nullptr;
}

std::string JHelpList::tipName(bool first, bool all) const {
    static std::mt19937 engine{std::random_device{}()};
    return tipName(first, all, [](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(engine);
    });
}

std::string JHelpList::tipName(bool first, bool all, const Pick& pick) const {
    const int tips = all ? m_tips : tipsBeforeDivider();
    if (tips <= 0) return {};
    // With a single tip there is nothing else to pick: it is shown every time.
    const int n = first || tips < 2 ? 1 : std::clamp(pick(2, tips), 2, tips);
    return formatMessage(kMsgTipName, {n}, {"#"});
}

int JHelpList::findText(std::string_view text, int start) const {
    if (text.empty()) return -1;
    const int n = count();
    start = std::clamp(start, 0, n);
    auto search = [&](int from) {
        for (int i = from; i < n; ++i) {
            if (indexOfIgnoreCase(topic(i)->getValue(kTopicText), text) >= 0) return i;
        }
        return -1;
    };
    const int found = search(start);
    return found < 0 && start > 0 ? search(0) : found;
}

std::string helpFileName(const std::string& programFolder, const std::string& baseName) {
    return formatMessage(kMsgHelpFileName, {}, {programFolder, baseName});
}

std::string helpMissingMessage(const std::string& baseName) {
    std::string upper = baseName;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return formatMessage(kMsgHelpMissing, {}, {upper});
}

std::string tipCaption(std::string_view text) {
    // The tip's own text follows its heading line and the empty line after it.
    const std::size_t body = text.find("\r\n\r\n");
    std::string words = trim(body == std::string_view::npos ? text : text.substr(body + 4));
    for (char& c : words)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    constexpr std::size_t kLength = 40;
    if (words.size() <= kLength) return words;
    std::size_t cut = words.rfind(' ', kLength);
    if (cut == std::string::npos || cut == 0) cut = kLength;
    return trim(std::string_view(words).substr(0, cut)) + "...";
}

HelpTreeNode buildHelpTree(const JHelpList& help) {
    HelpTreeNode root{message(kMsgHelpCaption), -1, {}};
    const std::string tips = message(kMsgTipSection);
    for (int i = 0; i < help.count(); ++i) {
        const JItem& topic = *help.topic(i);
        // A tip is named by its first words, which say what it is about.
        HelpTreeNode node{topic.getValue(kTopicSection) == tips
                              ? tipCaption(topic.getValue(kTopicText))
                              : topic.getValue(kTopicName),
                          i,
                          {}};
        if (i == 0) {
            root.children.push_back(std::move(node));
            continue;
        }
        // Each topic goes under the node of its own section, so a section written in two places
        // of the file still shows as one.
        const std::string& section = help.topic(i)->getValue(kTopicSection);
        auto it =
            std::find_if(root.children.begin(), root.children.end(),
                         [&](const HelpTreeNode& n) { return n.topic < 0 && n.name == section; });
        if (it == root.children.end()) {
            root.children.push_back(HelpTreeNode{section, -1, {}});
            it = std::prev(root.children.end());
        }
        it->children.push_back(std::move(node));
    }
    return root;
}

JHelpFinder::Result JHelpFinder::find(const JHelpList& help, std::string_view boxText) {
    const std::string text = trim(boxText);
    if (text.empty()) return {-1, message(kMsgFindEmpty)};
    const int found = help.findText(text, m_position);
    if (found < 0) return {-1, formatMessage(kMsgFindNotFound, {}, {text})};
    m_position = found + 1;
    if (std::find(m_history.begin(), m_history.end(), text) == m_history.end()) {
        m_history.insert(m_history.begin(), text);
        if (m_history.size() > kHistorySize) m_history.resize(kHistorySize);
    }
    return {found, {}};
}

void addTopicParagraphs(std::string_view text, JParagraphBuffer& buffer) {
    bool emptySeen = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            emptySeen = true;
            continue;
        }
        if (emptySeen) buffer.addBlankLine();
        emptySeen = false;
        buffer.addParagraph(line);
    }
}

void JHelpTopicParagraph::writeBody(JParagraphBuffer& buffer) {
    addTopicParagraphs(m_topic.getValue(kTopicText), buffer);
}

}  // namespace qo
