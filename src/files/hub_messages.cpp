/*
 * Installs a handler on the notify view that copies each error line and message box text into the
 * texts list and passes it to the sink, keeps status lines in a list of their own, and clears the
 * remaining urgent bits of every channel. The destructor removes the handler, because the handler
 * captures this.
 */
#include "files/hub_messages.h"

#include "foundation/notify_view.h"

namespace qo {

HubMessages::HubMessages(JNotifyView& hub, Sink sink) : m_hub(hub), m_sink(std::move(sink)) {
    m_hub.setHandler([this](JNotifyView& view) {
        if (view.testAndClear(kChannelWindow, kNotifyErrorLine) ||
            view.testAndClear(kChannelWindow, kNotifyMessageBox)) {
            m_texts.push_back(view.messageText());
            // The sink is optional: an empty function is skipped, but the text is still kept.
            if (m_sink) m_sink(view.messageText());
        }
        if (view.testAndClear(kChannelWindow, kNotifyStatusLine))
            m_status.push_back(view.messageText());
        // Nothing else is shown without a window: let the other kinds go.
        for (int channel = 0; channel < kNotifyChannels; ++channel) {
            const uint32_t urgent = view.urgentBits(channel);
            if (urgent != 0) view.testAndClear(channel, urgent);
        }
    });
}

HubMessages::~HubMessages() {
    m_hub.setHandler({});
}

bool HubMessages::contains(const std::string& fragment) const {
    for (const std::string& t : m_texts)
        if (t.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace qo
