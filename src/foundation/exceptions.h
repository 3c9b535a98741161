#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace qo {

// Root of the system's own exceptions: carries the message text shown to the user.
class PException : public std::exception {
public:
    explicit PException(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }
    const std::string& text() const noexcept { return m_text; }

private:
    std::string m_text;
};

// File-system failures, with printf-style messages built by the files layer.
class PIOException : public PException {
public:
    using PException::PException;
};

// A fixed text that is not a catalogue entry (the few messages quoted with printf's "%d").
struct LiteralText {
    std::string value;
};

// Misuse of the library: the message is a catalogue text filled in by the placeholder rules.
class JException : public PException {
public:
    explicit JException(int number, const std::vector<int32_t>& ints = {},
                        const std::vector<std::string>& strings = {});
    explicit JException(LiteralText text) : PException(std::move(text.value)) {}
    int number() const noexcept { return m_number; }

private:
    int m_number = 0;
};

#define QO_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {           \
    public:                              \
        using Base::Base;                \
    };

QO_DECLARE_EXCEPTION(JStringIndexOutofBoundsException, JException)
QO_DECLARE_EXCEPTION(JSegmentSizeError, JException)
QO_DECLARE_EXCEPTION(JNegativeArraySizeException, JException)
QO_DECLARE_EXCEPTION(JNumberFormatException, JException)
QO_DECLARE_EXCEPTION(JArrayIndexOutofBoundsException, JException)
QO_DECLARE_EXCEPTION(JNoSuchElementException, JException)
QO_DECLARE_EXCEPTION(JListException, JException)
QO_DECLARE_EXCEPTION(JIOException, JException)
QO_DECLARE_EXCEPTION(JSecurityException, JException)
QO_DECLARE_EXCEPTION(JDateException, JException)
QO_DECLARE_EXCEPTION(JItemListException, JException)
QO_DECLARE_EXCEPTION(JValidateException, JException)

#undef QO_DECLARE_EXCEPTION

}  // namespace qo
