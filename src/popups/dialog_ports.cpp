/*
 * Builds catalogue questions and puts them through a QuestionPort, and adapts a QuestionPort so
 * that a MessageBoxPort can show its boxes through it.
 */
#include "popups/dialog_ports.h"

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"

namespace qo {

// ---- questions ----

bool askMessage(QuestionPort& port, QuestionKind kind, int number, const std::vector<int32_t>& ints,
                const std::vector<std::string>& strings, bool defaultYes) {
    Question q;
    q.kind = kind;
    q.messageNumber = number;
    // The caption is the application-title message, with the Confirm text as its string argument.
    q.caption = formatMessage(kMsgApplicationTitle, {}, {message(kMsgConfirm)});
    q.text = formatMessage(number, ints, strings);
    q.defaultYes = defaultYes;
    return port.askQuestion(q);
}

bool askWritability(QuestionPort& port, const std::string& path) {
    return askMessage(port, QuestionKind::Writability, kMsgWritabilityQuestion, {}, {path});
}

bool askOverwrite(QuestionPort& port, int number, const std::vector<std::string>& strings) {
    return askMessage(port, QuestionKind::Overwrite, number, {}, strings);
}

void QuestionMessageBoxes::showOk(const std::string& caption, const std::string& text,
                                  MessageIcon icon) {
    // These texts come with no catalogue number, so 0 is passed; FixedAnswers then answers by kind
    // or by its default.
    m_port.showNotice(Notice{0, caption, text, icon});
}

bool QuestionMessageBoxes::askYesNo(const std::string& caption, const std::string& text,
                                    bool defaultYes) {
    return m_port.askQuestion(Question{QuestionKind::Other, 0, caption, text, defaultYes, {}});
}

}  // namespace qo
