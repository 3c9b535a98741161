/*
 * Turns help source text into help-file bytes in one pass over its lines. Section and topic tag
 * lines first close the topic in progress, then either set the current section or start a new
 * topic, whose section and name lines are written at once. Other lines are checked and buffered as
 * the topic's text until the next tag or the end, when closeTopic writes them with CR LF and a "_"
 * divider. The first faulty line stops the pass, and the result then carries the error beside the
 * bytes written so far.
 */
#include "help/help_source.h"

#include <vector>

namespace qo {

namespace {

constexpr std::string_view kSectionTag = "@section ";
constexpr std::string_view kTopicTag = "@topic ";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view after(std::string_view line, std::string_view tag) {
    // Callers test the tag with starts_with first, so the cut never runs past the line's end.
    return line.substr(tag.size());
}

// Why a text line cannot go into the help file, or nothing.
const char* faultOf(std::string_view line) {
    if (!line.empty() && line.front() == '_') return "a line may not start with \"_\"";
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // The test above 0x7E also refuses every byte of a multi-byte UTF-8 character.
        if ((c < 0x20 && c != '\t') || c > 0x7E) return "only printable ASCII and TAB may be used";
        // An "&" at the very end of a line passes, and so does one followed by a space.
        if (c == '&' && i + 1 < line.size() && line[i + 1] != ' ')
            return "an \"&\" followed by a non-blank hides the line";
    }
    return nullptr;
}

}  // namespace

HelpSourceResult helpFileFromSource(std::string_view source, std::string_view sourceName) {
    HelpSourceResult result;
    std::string section;
    bool inTopic = false;
    std::vector<std::string_view> text;
    auto closeTopic = [&] {
        // Outside a topic nothing is written, so two section lines in a row add no divider.
        if (!inTopic) return;
        while (!text.empty() && text.back().empty()) text.pop_back();
        for (std::string_view line : text) {
            result.bytes.append(line).append(kLineEnd);
        }
        result.bytes.append("_").append(kLineEnd);
        text.clear();
    };
    auto fail = [&](int lineNumber, std::string_view why) {
        result.error =
            std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " + std::string(why);
        return result;
    };

    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        // On a last line without a newline, pos lands one past the size, which ends the loop.
        pos = end + 1;
        ++lineNumber;
        // CR LF sources are read the same way as LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (line.starts_with(kSectionTag)) {
            closeTopic();
            // Until the next topic line, any non-empty text line is refused as text before any
            // topic.
            inTopic = false;
            section = after(line, kSectionTag);
            if (section.empty() || faultOf(section) != nullptr)
                return fail(lineNumber, "bad section name");
            continue;
        }
        if (line.starts_with(kTopicTag)) {
            closeTopic();
            const std::string_view name = after(line, kTopicTag);
            if (section.empty()) return fail(lineNumber, "a topic before any \"@section\"");
            if (name.empty() || faultOf(name) != nullptr) return fail(lineNumber, "bad topic name");
            result.bytes.append(section).append(kLineEnd).append(name).append(kLineEnd);
            ++result.topics;
            inTopic = true;
            continue;
        }
        if (const char* fault = faultOf(line)) return fail(lineNumber, fault);
        if (!inTopic) {
            if (!line.empty()) return fail(lineNumber, "text before any \"@topic\"");
            continue;
        }
        // Only leading empty lines are skipped; empty lines inside the text are kept.
        if (text.empty() && line.empty()) continue;  // the reader skips them anyway
        text.push_back(line);
    }
    closeTopic();
    return result;
}

}  // namespace qo
