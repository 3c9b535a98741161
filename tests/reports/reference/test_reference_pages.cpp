// Every report kind of the sample course and of a realistic course (81 students with accented,
// hyphenated and long names), printed by qotally-cli and held against the committed reference:
// the element records of the first page, and that page drawn at 50 dpi within a small pixel
// tolerance. A layout change shows here as a difference someone has to accept; with
// QO_UPDATE_REFERENCES=1 the test writes the references instead
// (scripts/update_report_references.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace qo {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

struct ReferenceCase {
    std::string name;
    std::string book;
    std::vector<std::string> arguments;
};

// How gtest names a case: by its name, not its bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.name;
}

std::string referenceFile(const std::string& name) {
    return std::string(QO_REFERENCE_DIR) + "/" + name;
}

std::vector<ReferenceCase> readCases() {
    std::vector<ReferenceCase> cases;
    std::istringstream lines(readBytes(referenceFile("cases.txt")));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) fields.push_back(cell);
        if (fields.size() < 3) continue;
        cases.push_back({fields[0], fields[1], {fields.begin() + 2, fields.end()}});
    }
    return cases;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The share of pixels whose grey differs by more than a quarter of the range.
double differingShare(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    int64_t differing = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar* ra = ga.constScanLine(y);
        const uchar* rb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            if (std::abs(int{ra[x]} - int{rb[x]}) > 64) ++differing;
    }
    return static_cast<double>(differing) / (static_cast<double>(ga.width()) * ga.height());
}

class ReferencePages : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferencePages, MatchTheCommittedReference) {
    const ReferenceCase& c = GetParam();
    TempDir dir;
    const std::string book = dir.file(c.book + ".mk");
    const std::string source =
        c.book == "sample" ? std::string(QO_SAMPLE_BOOK) : referenceFile(c.book + ".mk");
    writeBytes(book, readBytes(source));
    std::string command =
        "HOME=" + quoted(dir.path()) + " XDG_CONFIG_HOME=" + quoted(dir.file("config")) +
        " SOURCE_DATE_EPOCH=1389002400 TZ=UTC LC_ALL=C LANG=C " + QO_CLI + " print " + quoted(book);
    for (const std::string& a : c.arguments) command += " " + quoted(a);
    command += " --elements " + quoted(dir.file("pages.txt")) + " --pdf " +
               quoted(dir.file("pages.pdf")) + " 2>" + quoted(dir.file("stderr.txt"));
    ASSERT_EQ(shell(command), 0) << readBytes(dir.file("stderr.txt"));
    ASSERT_EQ(shell("pdftoppm -gray -png -r 50 -f 1 -l 1 -singlefile " +
                    quoted(dir.file("pages.pdf")) + " " + quoted(dir.file("first"))),
              0);
    // The first page is the reference, as text and as a picture.
    std::string elements = readBytes(dir.file("pages.txt"));
    if (const std::size_t second = elements.find("PAGE 2\n"); second != std::string::npos)
        elements.resize(second);
    const std::string textFile = referenceFile(c.name + ".elements.txt");
    const std::string pngFile = referenceFile(c.name + ".png");
    if (std::getenv("QO_UPDATE_REFERENCES") != nullptr) {
        writeBytes(textFile, elements);
        std::filesystem::copy_file(dir.file("first.png"), pngFile,
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    const std::string reference = readBytes(textFile);
    EXPECT_TRUE(reference == elements) << test::differingLines(reference, elements, "printed");
    const QImage expected(QString::fromStdString(pngFile));
    const QImage printed(QString::fromStdString(dir.file("first.png")));
    ASSERT_FALSE(expected.isNull()) << pngFile;
    ASSERT_EQ(expected.size(), printed.size());
    EXPECT_LE(differingShare(expected, printed), 0.002) << "first page differs from " << pngFile;
}

INSTANTIATE_TEST_SUITE_P(Reports, ReferencePages, ::testing::ValuesIn(readCases()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace qo
