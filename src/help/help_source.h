#pragma once

// The help is written in a readable source form and turned into the help file at build time.
// A source file holds lines of three sorts:
//   @section NAME   the section of the topics that follow
//   @topic NAME     starts a topic of the current section
//   anything else   a line of the current topic's text (paragraph markup)
// Empty lines at the end of a topic are dropped; the help file gets CR LF line ends and a "_"
// line after every topic.

#include <string>
#include <string_view>

namespace qo {

struct HelpSourceResult {
    std::string bytes;  // the help file's topics
    int topics = 0;     // the number of "@topic" lines
    std::string error;  // "NAME:LINE: why", empty when the source is sound
};

// A line that would be lost or misread in the help file is refused: a line starting with "_"
// (it would end the topic), an "&" followed by a non-blank (the line would not be shown), and
// bytes other than printable ASCII and TAB.
HelpSourceResult helpFileFromSource(std::string_view source, std::string_view sourceName);

}  // namespace qo
