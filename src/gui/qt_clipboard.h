#pragma once

// The system clipboard for the core: plain text, crossing through the Windows-1252 table.

#include <string>

#include "foundation/clipboard.h"

namespace qo::gui {

class QtClipboard : public ClipboardPort {
public:
    bool hasText() const override;
    std::string text() const override;
    void setText(const std::string& text) override;
};

}  // namespace qo::gui
