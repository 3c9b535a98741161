// The help file is outside input: it is installed beside the program and may be replaced or
// damaged. Any bytes must read without a crash, give every topic a name, number the tips in
// order, build a tree that holds every topic once, and turn every topic into paragraphs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "help/help_list.h"

namespace {

int countTopics(const qo::HelpTreeNode& node) {
    int n = node.topic >= 0 ? 1 : 0;
    for (const qo::HelpTreeNode& child : node.children) n += countTopics(child);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qo::JHelpList help;
    help.read(std::string_view(reinterpret_cast<const char*>(data), size));

    for (int i = 0; i < help.count(); ++i) {
        const qo::JItem& topic = *help.topic(i);
        if (topic.getValue(qo::kTopicName).empty() || topic.getInt(qo::kTopicKey) != i) abort();
        qo::JParagraphBuffer buffer;
        qo::addTopicParagraphs(topic.getValue(qo::kTopicText), buffer);
    }
    if (countTopics(qo::buildHelpTree(help)) != help.count()) abort();
    if (help.tipsBeforeDivider() > help.tipCount()) abort();
    for (bool all : {false, true}) {
        const std::string name = help.tipName(false, all);
        if (!name.empty() && help.findByName(name) == nullptr) abort();
    }
    (void)help.findText("the", 1);
    return 0;
}
