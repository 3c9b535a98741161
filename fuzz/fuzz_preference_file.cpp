// The application preference file is outside input: the user may edit it by hand and older
// releases wrote it. Any bytes must read without a crash or an exception, apply to the items
// built from it without an exception, and survive a write and a second read unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/trace_log.h"
#include "model/item.h"
#include "model/markbook_items.h"
#include "shell/delphi_preferences.h"
#include "shell/preference_file.h"

namespace {

// The folder outlives every static string, so the exit handler can still name it.
char g_folder[] = "/tmp/qo-fuzz-preferences-XXXXXX";

void removeScratch() {
    std::remove((std::string(g_folder) + "/first.cfg").c_str());
    std::remove((std::string(g_folder) + "/first.cfg.$$$").c_str());
    ::rmdir(g_folder);
}

const char* scratchFolder() {
    static const bool made = [] {
        if (::mkdtemp(g_folder) == nullptr) abort();
        std::atexit(removeScratch);
        return true;
    }();
    (void)made;
    return g_folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string first = std::string(scratchFolder()) + "/first.cfg";
    if (FILE* f = std::fopen(first.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    qo::JPreferenceFile file(first);
    if (!file.read()) abort();

    // Applying never raises, whatever the values are.
    static const std::unique_ptr<qo::JItemDescriptor> generic =
        qo::createGenericPreferenceDescriptor();
    static const qo::MarkbookDescriptors markbook("/docs", generic.get());
    for (int key = 1; key <= qo::kPreferenceItemCount; ++key) {
        auto item = qo::createPreferenceItem(key, markbook, &file, [] { return 7; });
        if (key == qo::kPrefMethods && !item->getValue(qo::kMethodPassword).empty()) abort();
    }
    qo::JDelphiPreferences view(file);
    qo::WindowPlacement window;
    view.restoreWindow(window);
    if (!window.maximised && (window.width <= 0 || window.height <= 0)) abort();
    (void)view.restoreMenuCheck("Rank", true);

    // What is written reads back as the same list, less the entries that cannot be lines.
    std::vector<qo::PreferenceEntry> expected;
    for (const qo::PreferenceEntry& entry : file.entries()) {
        if (!entry.value.empty() && qo::JPreferenceFile::isWritable(entry)) {
            expected.push_back(entry);
        }
    }
    if (!file.write()) abort();
    qo::JPreferenceFile reread(first);
    if (!reread.read()) abort();
    if (reread.count() != expected.size()) abort();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (reread.entries()[i].key != expected[i].key ||
            reread.entries()[i].value != expected[i].value) {
            abort();
        }
    }

    qo::JTraceLog::instance().clearLog();
    return 0;
}
