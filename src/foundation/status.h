#pragma once

// Status reporters: a message shown in a label or a message box in one of the system's kinds
// (Information, Important, Confirm). The windows behind them are ports the front ends supply.

#include <cstdint>
#include <string>
#include <vector>

namespace qo {

class JDelphiStatus {
public:
    virtual ~JDelphiStatus() = default;
    virtual void show(const std::string& /*text*/) {}
    virtual void setInformation() {}
    virtual void setImportant() {}
    virtual bool confirm(const std::string& /*text*/) { return false; }
    virtual void setConfirmDefaultYes() {}
    virtual void clear() {}

    void showMessage(int number);
    void reportImportant(const std::string& text);
    void reportImportantMessage(int number, const std::vector<int32_t>& ints = {},
                                const std::vector<std::string>& strings = {});
    bool confirmMessage(int number, const std::vector<int32_t>& ints = {},
                        const std::vector<std::string>& strings = {});
};

// A label that can show a text on a background colour (0xRRGGBB).
class StatusLabelPort {
public:
    virtual ~StatusLabelPort() = default;
    virtual void setText(const std::string& text) = 0;
    virtual void setBackground(uint32_t rgb) = 0;
    virtual uint32_t background() const = 0;
    // The coloured background only shows on an opaque label; toolkits that paint it anyway
    // need not act.
    virtual void setOpaque() {}
};

class JLabelStatus : public JDelphiStatus {
public:
    static constexpr uint32_t kGreen = 0x008000;
    static constexpr uint32_t kYellow = 0xFFFF00;
    explicit JLabelStatus(StatusLabelPort& label);
    void show(const std::string& text) override { m_label.setText(text); }
    void setInformation() override { m_label.setBackground(kGreen); }
    void setImportant() override { m_label.setBackground(kYellow); }
    void clear() override;

private:
    StatusLabelPort& m_label;
    uint32_t m_original;
};

enum class MessageIcon { Information, Warning, Question };

// Modal OK and Yes/No boxes.
class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    virtual void showOk(const std::string& caption, const std::string& text, MessageIcon icon) = 0;
    virtual bool askYesNo(const std::string& caption, const std::string& text, bool defaultYes) = 0;
};

class JMessageBoxStatus : public JDelphiStatus {
public:
    explicit JMessageBoxStatus(MessageBoxPort& boxes, int captionTemplate = 17001);
    void show(const std::string& text) override;
    void setInformation() override;
    void setImportant() override;
    bool confirm(const std::string& text) override;
    void setConfirmDefaultYes() override { m_confirmDefaultYes = true; }

private:
    std::string caption(int kindWord) const;
    MessageBoxPort& m_boxes;
    int m_captionTemplate;
    int m_kindWord = 0;
    MessageIcon m_icon = MessageIcon::Information;
    bool m_confirmDefaultYes = false;
};

// Records every message with its kind, for the command line and for tests; confirm answers
// with a fixed reply.
class RecordingStatus : public JDelphiStatus {
public:
    struct Entry {
        std::string kind;  // "Information", "Important" or "Confirm"
        std::string text;
        bool defaultYes = false;  // for Confirm: whether Yes was the default button
    };
    explicit RecordingStatus(bool confirmAnswer = false) : m_answer(confirmAnswer) {}
    void show(const std::string& text) override;
    void setInformation() override { m_important = false; }
    void setImportant() override { m_important = true; }
    bool confirm(const std::string& text) override;
    void setConfirmDefaultYes() override { m_defaultYes = true; }
    void setConfirmAnswer(bool answer) { m_answer = answer; }
    const std::vector<Entry>& entries() const { return m_entries; }
    void clearEntries() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
    bool m_important = false;
    bool m_defaultYes = false;
    bool m_answer;
};

}  // namespace qo
