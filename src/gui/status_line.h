#pragma once

// A label that the core's status reporter drives: the text in Windows-1252, the background in
// the system's colours (green for status texts, yellow for errors, the panel's own otherwise),
// shown as a tint of the desktop's own background so that a dark theme stays dark and the text
// stays readable on it.

#include <cstdint>
#include <string>

#include <QLabel>

#include "foundation/status.h"

namespace qo::gui {

class StatusLine : public QLabel, public StatusLabelPort {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    // StatusLabelPort
    void setText(const std::string& text) override;
    void setBackground(uint32_t rgb) override;
    uint32_t background() const override;
    void setOpaque() override;

    // The text as the core wrote it.
    std::string coreText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showBackground();
    uint32_t m_background = 0;
    bool m_coloured = false;  // a colour was asked for (not the panel's own)
    bool m_painting = false;
};

}  // namespace qo::gui
