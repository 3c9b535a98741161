# The message catalogue resources/messages.txt is compiled into the foundation library. A small
# host program checks every line (number, tab, escapes, length) and writes a sorted C++ table, so
# a malformed catalogue fails the build instead of showing a wrong text at run time. The names
# given there become the constants of foundation/message_ids.h (kMsgNAME), the one place code
# gets a message's number from.
add_executable(qo_catgen ${PROJECT_SOURCE_DIR}/cmake/catalogue_gen.cpp)
set(QO_CATALOGUE_SOURCE ${PROJECT_SOURCE_DIR}/resources/messages.txt)
set(QO_CATALOGUE_OUTPUT ${PROJECT_BINARY_DIR}/generated/catalogue_data.cpp)
set(QO_CATALOGUE_HEADER ${PROJECT_BINARY_DIR}/generated/foundation/message_ids.h)

# Called from the folder of the library that compiles the table (custom-command outputs are
# attached to targets of the same folder).
function(qo_catalogue_rule)
  add_custom_command(
    OUTPUT ${QO_CATALOGUE_OUTPUT} ${QO_CATALOGUE_HEADER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/foundation
    COMMAND qo_catgen ${QO_CATALOGUE_SOURCE} ${QO_CATALOGUE_OUTPUT} ${QO_CATALOGUE_HEADER}
    DEPENDS qo_catgen ${QO_CATALOGUE_SOURCE}
    COMMENT "Compiling the message catalogue"
    VERBATIM)
endfunction()
