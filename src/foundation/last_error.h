#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace qo {

// Base of the lists and files that report expected failures by state instead of by exception:
// the caller asks for the text after a neutral result.
class JLastErrorObject {
public:
    virtual ~JLastErrorObject() = default;

    void clearError() {
        m_lastError.clear();
        m_lastErrorCode = -1;
    }
    void setError(std::string text, int32_t code = -1) {
        m_lastError = std::move(text);
        m_lastErrorCode = code;
    }
    const std::string& lastError() const { return m_lastError; }
    int32_t lastErrorCode() const { return m_lastErrorCode; }
    bool hasError() const { return !m_lastError.empty() || m_lastErrorCode != -1; }

private:
    std::string m_lastError;
    int32_t m_lastErrorCode = -1;
};

}  // namespace qo
