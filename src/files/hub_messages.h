#pragma once

// Collects what the hub shows the user (error lines and message boxes) when there is no window
// to show it: the command line prints each text, the tests keep them.

#include <functional>
#include <string>
#include <vector>

namespace qo {

class JNotifyView;

class HubMessages {
public:
    using Sink = std::function<void(const std::string&)>;
    // Installs itself as the hub's handler; every error line and message box goes to the sink
    // (when given) and into texts().
    explicit HubMessages(JNotifyView& hub, Sink sink = {});
    ~HubMessages();
    HubMessages(const HubMessages&) = delete;
    HubMessages& operator=(const HubMessages&) = delete;

    const std::vector<std::string>& texts() const { return m_texts; }
    const std::vector<std::string>& statusLines() const { return m_status; }
    void clear() {
        m_texts.clear();
        m_status.clear();
    }
    // True when some text shown contains the fragment.
    bool contains(const std::string& fragment) const;

private:
    JNotifyView& m_hub;
    Sink m_sink;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_status;
};

}  // namespace qo
