/*
 * The message-number helpers look a number up with message or formatMessage and hand the text to
 * the virtual show or confirm; reportImportant marks the kind before showing. The label reporter
 * paints green or yellow behind its text and restores the label's starting colour on clear. The
 * message-box reporter captions each box with the kind word and falls back to Information after
 * every box and to No-as-default after every question. The recording reporter follows the same
 * one-shot kinds but stores entries instead of showing them.
 */
#include "foundation/status.h"

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {}  // namespace

void JDelphiStatus::showMessage(int number) {
    show(message(number));
}

void JDelphiStatus::reportImportant(const std::string& text) {
    // setImportant must come first: the reporters that keep a kind read it in show and reset it
    // there.
    setImportant();
    show(text);
}

void JDelphiStatus::reportImportantMessage(int number, const std::vector<int32_t>& ints,
                                           const std::vector<std::string>& strings) {
    reportImportant(formatMessage(number, ints, strings));
}

bool JDelphiStatus::confirmMessage(int number, const std::vector<int32_t>& ints,
                                   const std::vector<std::string>& strings) {
    return confirm(formatMessage(number, ints, strings));
}

JLabelStatus::JLabelStatus(StatusLabelPort& label)
    : m_label(label), m_original(label.background()) {
    m_label.setOpaque();
    clear();
}

void JLabelStatus::clear() {
    m_label.setBackground(m_original);
    m_label.setText({});
}

JMessageBoxStatus::JMessageBoxStatus(MessageBoxPort& boxes, int captionTemplate)
    : m_boxes(boxes), m_captionTemplate(captionTemplate) {
    setInformation();
}

std::string JMessageBoxStatus::caption(int kindWord) const {
    // The kind word fills the template's first string slot, and no integers are passed.
    return formatMessage(m_captionTemplate, {}, {message(kindWord)});
}

void JMessageBoxStatus::setInformation() {
    m_kindWord = kMsgInformation;
    m_icon = MessageIcon::Information;
}

void JMessageBoxStatus::setImportant() {
    m_kindWord = kMsgImportant;
    m_icon = MessageIcon::Warning;
}

void JMessageBoxStatus::show(const std::string& text) {
    m_boxes.showOk(caption(m_kindWord), text, m_icon);
    setInformation();  // an Important box is for this one message only
}

bool JMessageBoxStatus::confirm(const std::string& text) {
    // Read and cleared before the box is asked for, so Yes stays the default for this one question
    // even if askYesNo throws.
    const bool defaultYes = m_confirmDefaultYes;
    m_confirmDefaultYes = false;
    return m_boxes.askYesNo(caption(kMsgConfirm), text, defaultYes);
}

// The kinds follow the message box: Important holds for one message, Yes-as-default for one
// question, so the record shows what a user would have seen.
void RecordingStatus::show(const std::string& text) {
    m_entries.push_back({message(m_important ? kMsgImportant : kMsgInformation), text, false});
    m_important = false;
}

bool RecordingStatus::confirm(const std::string& text) {
    // The entry keeps whether Yes was the default; the answer returned is always the fixed reply,
    // whatever the question.
    m_entries.push_back({message(kMsgConfirm), text, m_defaultYes});
    m_defaultYes = false;
    return m_answer;
}

}  // namespace qo
