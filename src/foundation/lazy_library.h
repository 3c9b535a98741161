#pragma once

// Libraries that only a few commands need (the zip archive library, the XML library) are opened
// by name when first used, not linked into the program: each brings further libraries along,
// and loading them all at the start would slow every batch command, nearly all of which never
// touch an archive or a spreadsheet.
//
// A user lists the functions it calls in an X-macro and declares a table of them:
//
//     #define MY_FUNCTIONS(X) X(lib_open) X(lib_close)
//     struct MyLibrary {
//         MY_FUNCTIONS(QO_LAZY_MEMBER)
//         std::string error;
//     };
//
// and fills it once with loadLazyLibrary<MyLibrary>("libmy.so.1", [](MyLibrary& table, void*
// handle) { MY_FUNCTIONS(QO_LAZY_LOAD) }).

#include <string>

namespace qo {

// The library opened by its file name, or nullptr with the reason in `error`.
void* openLazyLibrary(const char* soname, std::string& error);
// One function of an opened library; nullptr and the first missing name in `error`.
void* lazySymbol(void* handle, const char* name, std::string& error);

// Opens the library and fills the table's functions through `fill`; the table's `error` holds
// why it could not (the functions are then not all set, and must not be called).
template <typename Table, typename Fill>
Table loadLazyLibrary(const char* soname, Fill fill) {
    Table table;
    if (void* handle = openLazyLibrary(soname, table.error)) fill(table, handle);
    return table;
}

}  // namespace qo

#define QO_LAZY_MEMBER(name) decltype(&::name) name = nullptr;
#define QO_LAZY_LOAD(name) \
    table.name =           \
        reinterpret_cast<decltype(table.name)>(::qo::lazySymbol(handle, #name, table.error));
