/*
 * Builds a JException's text by filling catalogue message `number` with the given integers and
 * strings, keeping that number.
 */
#include "foundation/exceptions.h"

#include "foundation/resource_strings.h"

namespace qo {

JException::JException(int number, const std::vector<int32_t>& ints,
                       const std::vector<std::string>& strings)
    : PException(JResourceStrings::instance().format(number, ints, strings)), m_number(number) {}

}  // namespace qo
