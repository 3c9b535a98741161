// Files and streams: the byte-exact reads the markbook readers rely on, the buffering that must
// not change a single byte, and the failures that must reach the caller instead of passing as
// success or damaging a file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/output_file.h"
#include "foundation/streams.h"
#include "test_support.h"

namespace qo {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test its own temporary folder, with helpers that write and read a file in it
// byte for byte.
class FilesTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return m_temp.file(name); }
    void put(const std::string& name, const std::string& bytes) const {
        test::writeBytes(path(name), bytes);
    }
    std::string get(const std::string& name) const { return test::readBytes(path(name)); }
    // Builds n bytes in which each 256-byte block is offset by its block number, so a block that
    // is repeated, skipped or shifted cannot compare equal by chance.
    static std::string pattern(std::size_t n) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
        return s;
    }
    test::TempDir m_temp;
    // m_dir is initialised from m_temp, which works only because m_temp is declared first and so
    // is constructed first.
    std::string m_dir = m_temp.path();
};

// Runs f and returns the text of any JException it raises, or "(no exception)", so one comparison
// covers both outcomes; other exceptions pass through.
template <typename F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const JException& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST_F(FilesTest, ReadLineEndsAndCounts) {
    // The 19 bytes hold CRLF, LF, FF-LF, lone-CR and NUL cases; explicit lengths are given because
    // the texts contain NUL bytes.
    put("lines", std::string("a\r\nb\nc\f\nd\re\rf\x00g\n", 16) + std::string("\0h\n", 3));
    JFileInputStream file(path("lines"));
    JQOInputStream in(file);
    EXPECT_EQ(in.readLine(), "a");
    // lastChar is the byte that ended the line, here 13 for the CR, and position 3 shows the LF
    // after it was taken too.
    EXPECT_EQ(in.lastChar(), 13);
    EXPECT_EQ(in.position(), 3);
    EXPECT_EQ(in.readLine(), "b");
    // The form feed before the LF does not appear in the line.
    EXPECT_EQ(in.readLine(), "c");
    // A lone CR ends the line without swallowing the first byte of the next one.
    EXPECT_EQ(in.readLine(), "d");
    EXPECT_EQ(in.readLine(), "e");
    EXPECT_EQ(in.readLine(), std::string("f\0g", 3));  // NUL inside a line is text
    EXPECT_EQ(in.readLine(), "");                      // a leading NUL is an empty line...
    EXPECT_EQ(in.lastChar(), 0);
    EXPECT_EQ(in.readLine(), "h");  // ...and is taken
    // All 19 bytes are taken; a further read gives an empty line, with lastChar -1 marking the
    // end.
    EXPECT_TRUE(in.isEOF());
    EXPECT_EQ(in.position(), 19);
    EXPECT_EQ(in.readLine(), "");
    EXPECT_EQ(in.lastChar(), -1);
}

TEST_F(FilesTest, ReadLineCrLfSplitAcrossBufferRefill) {
    // The CR is the last byte of the first buffer and its LF the first byte of the next, so the
    // pair must be joined across the refill rather than yield an extra empty line.
    std::string bytes(kStreamBufferSize - 1, 'x');
    bytes += "\r\nnext";
    put("split", bytes);
    JFileInputStream file(path("split"));
    JQOInputStream in(file);
    EXPECT_EQ(in.readLine().size(), static_cast<std::size_t>(kStreamBufferSize - 1));
    EXPECT_EQ(in.readLine(), "next");
    EXPECT_EQ(in.position(), static_cast<int64_t>(bytes.size()));

    // A line longer than the buffer, with a NUL inside it, is read whole.
    std::string wide(kStreamBufferSize + 10, 'y');
    wide[5] = '\0';
    put("wide", wide + "\nend");
    JFileInputStream wideFile(path("wide"));
    JQOInputStream wideIn(wideFile);
    EXPECT_EQ(wideIn.readLine(), wide);
    // The position counts the line plus its LF.
    EXPECT_EQ(wideIn.position(), static_cast<int64_t>(wide.size()) + 1);
    EXPECT_EQ(wideIn.readLine(), "end");
}

TEST_F(FilesTest, TypedReads) {
    // Layout: an int16, two int32s, a six-byte real and a counted string, 2 + 4 + 4 + 6 + 4 = 20
    // bytes. Integers are little-endian, so FF FF is -1 and FE FF FF 7F is 0x7FFFFFFE.
    const unsigned char raw[] = {0xFF, 0xFF, 0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0x7F,
                                 129,  0,    0,    0, 0, 0, 3,    'a',  'b',  'c'};
    put("typed", std::string(reinterpret_cast<const char*>(raw), sizeof raw));
    JFileInputStream file(path("typed"));
    JQOInputStream in(file);
    EXPECT_EQ(in.readInt16(), -1);
    EXPECT_EQ(in.readInt32(), 1);
    EXPECT_EQ(in.readInt32(), 0x7FFFFFFE);
    EXPECT_DOUBLE_EQ(in.readReal6(), 1.0);
    EXPECT_EQ(in.readCountedString(), "abc");
    EXPECT_EQ(in.position(), 20);
    // At the end, readByte returns -1 and does not move the position.
    EXPECT_EQ(in.readByte(), -1);
    EXPECT_EQ(in.position(), 20);

    // In these cases the first byte is the exponent, with 129 standing for 2^0; the top bit of the
    // last byte is the sign, and the other bits are a fraction after an implied leading 1. A first
    // byte of 0 gives zero whatever follows.
    const unsigned char minusOne[6] = {129, 0, 0, 0, 0, 0x80};
    const unsigned char zero[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const unsigned char threeQuarters[6] = {128, 0, 0, 0, 0, 0x40};  // 1.5 x 2^-1
    const unsigned char minusTen[6] = {132, 0, 0, 0, 0, 0xA0};       // -(1.25 x 2^3)
    EXPECT_DOUBLE_EQ(JQOInputStream::decodeReal6(minusOne), -1.0);
    EXPECT_DOUBLE_EQ(JQOInputStream::decodeReal6(zero), 0.0);
    EXPECT_DOUBLE_EQ(JQOInputStream::decodeReal6(threeQuarters), 0.75);
    EXPECT_DOUBLE_EQ(JQOInputStream::decodeReal6(minusTen), -10.0);
}

TEST_F(FilesTest, TruncatedValuesRaiseAndShortStringsStop) {
    put("short", "\x05xyz");
    JFileInputStream file(path("short"));
    JQOInputStream in(file);
    EXPECT_EQ(in.readCountedString(), "xyz");  // length says 5, the file holds 3
    EXPECT_EQ(in.position(), 4);
    // At the end, a string read returns an empty text however large the request.
    EXPECT_EQ(in.readString(1 << 30), "");
    // With no mark set, reset goes back to the start.
    in.reset();
    EXPECT_EQ(in.position(), 0);
    EXPECT_EQ(in.readString(2), "\x05x");
    // Only 2 bytes remain, so the int32 read raises instead of returning a partial value, unlike
    // the string reads above.
    EXPECT_EQ(errorOf([&] { in.readInt32(); }), " Unexpected end of file on PFRead: 604");
}

TEST_F(FilesTest, BufferedSkipMarkAndReset) {
    const std::string bytes = pattern(200000);
    put("big", bytes);
    JFileInputStream file(path("big"));
    JQOInputStream in(file);
    // available equals the file size before anything has been read.
    EXPECT_EQ(in.available(), 200000);  // known before the first read
    EXPECT_EQ(in.skip(10), 10);
    in.mark(0);
    EXPECT_EQ(in.skip(100000 - 10), 100000 - 10);
    EXPECT_EQ(in.read(), static_cast<unsigned char>(bytes[100000]));
    // After skipping to offset 100000 and reading one byte, 99999 bytes remain.
    EXPECT_EQ(in.available(), 200000 - 100001);
    in.reset();  // the mark lies in an earlier buffer: the file is rewound and skipped
    // The stream is back at the mark at offset 10.
    EXPECT_EQ(in.available(), 200000 - 10);
    EXPECT_EQ(in.readByte(), static_cast<unsigned char>(bytes[10]));
    in.mark(0);
    // Marking at 11 and reading 5 keeps the mark inside the current buffer, so reset returns to 11
    // without rewinding the file.
    in.readString(5);
    in.reset();  // inside the buffer
    EXPECT_EQ(in.readString(3), bytes.substr(11, 3));
    // skip stops at the end: from offset 14 only 199986 bytes are left, whatever was asked.
    EXPECT_EQ(in.skip(1000000), 200000 - 14);
    EXPECT_EQ(in.read(), -1);
    EXPECT_TRUE(in.isEOF());
}

TEST_F(FilesTest, FileCutWhileOpenEndsTheStream) {
    put("cut", "line one\r\nline two\r\n");
    JFileInputStream file(path("cut"));
    JQOInputStream in(file);
    // The file is cut to 4 bytes after it was opened but before the first read.
    ASSERT_EQ(::truncate(path("cut").c_str(), 4), 0);
    JStringList lines;
    // guard caps the loop, so a stream that never reaches EOF fails the test instead of hanging.
    for (int guard = 0; !in.isEOF() && guard < 10; ++guard) lines.add(in.readLine());
    EXPECT_TRUE(in.isEOF());
    // Only the four bytes left by the cut are read, as one line.
    EXPECT_EQ(lines.values(), std::vector<std::string>{"line"});
}

TEST_F(FilesTest, BufferedOutputWritesExactlyTheBytes) {
    const std::string bytes = pattern(40000);
    {
        OutputFile file(path("block"));
        JQOOutputStream out(file.stream());
        // The whole block is written at once and compared below with the same bytes written in
        // pieces.
        out.writeArray(bytes.data(), static_cast<int32_t>(bytes.size()));
        out.close();
        file.commit();
    }
    {
        OutputFile file(path("mixed"));
        JQOOutputStream out(file.stream());
        // 30000 + 5000 + 1 + 4999 bytes rebuild the 40000-byte pattern in order.
        out.writeRange(bytes.data(), 0, 30000);
        out.writeRange(bytes.data(), 30000, 5000);  // crosses the buffer limit
        out.writeByte(static_cast<unsigned char>(bytes[35000]));
        out.writeArray(bytes.data() + 35001, 4999);
        out.close();
        out.close();  // closing twice is harmless
        EXPECT_FALSE(file.stream().isOpen());
        file.commit();
    }
    EXPECT_EQ(get("block"), bytes);
    EXPECT_EQ(get("mixed"), bytes);
}

TEST_F(FilesTest, AFileBeingSyncedMayBeReadBackAndItsSyncFailureComesAtClose) {
    for (const bool fails : {false, true}) {
        // The file-system call table is shared; it is saved here and restored at the end of each
        // pass so the failing fsync does not reach later tests.
        const FileSystemCalls saved = fileSystemCalls();
        if (fails)
            fileSystemCalls().fsync = [](int) {
                errno = EIO;
                return -1;
            };
        const std::string name = fails ? "failing.mk" : "synced.mk";
        OutputFile file(path(name));
        JFileOutputStream& out = file.stream();
        // "written" is 7 bytes, the size the reader sees below.
        writeText(out, "written");
        // Refused while the lock was exclusive.
        EXPECT_THROW(JFileInputStream early(file.temporary()), JIOException);
        // After startSync the temporary file may be opened for reading while it is synced.
        ASSERT_TRUE(out.startSync());
        {
            JFileInputStream reader(file.temporary());
            EXPECT_EQ(reader.available(), 7);
        }
        // A failed fsync is reported at commit, with EIO shown as drive not ready.
        EXPECT_EQ(errorOf([&] { file.commit(); }),
                  fails ? " Drive not ready for PFWrite: 603" : "(no exception)");
        // The target name exists only when the commit succeeded.
        EXPECT_EQ(fs::exists(path(name)), !fails);
        fileSystemCalls() = saved;
    }
}

TEST_F(FilesTest, OpenFailuresAreReportedAndCreateNothing) {
    const std::string missing = path("missing.mk");
    // Both constructors report errno 2; the trailing number differs, 611 for a path text and 612
    // for a JFile.
    EXPECT_EQ(errorOf([&] { JFileInputStream in(missing); }),
              " File error 2 on " + missing + ": 611");
    EXPECT_EQ(errorOf([&] { JFileInputStream in{JFile(missing)}; }),
              " File error 2 on " + missing + ": 612");
    // exists also records the OS error, which lastOsError reads back.
    EXPECT_FALSE(JFile(missing).exists());
    EXPECT_EQ(JFile::lastOsError(), 2);
    EXPECT_THROW(JFileInputStream in(m_dir), JIOException);  // a folder is not a file
    // Creating output in a folder that does not exist fails at once with 602.
    EXPECT_EQ(errorOf([&] { OutputFile out(path("no/such/folder")); }),
              " File error 2 on " + path("no/such/folder") + ": 602");
}

TEST_F(FilesTest, WriteFailuresSayWhichOperation) {
    // /dev/full opens, but every write to it fails with ENOSPC, shown as disk full.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    OutputFile file("/dev/full");
    JFileOutputStream& full = file.stream();
    // The unbuffered stream fails on the first byte, with 601.
    EXPECT_EQ(errorOf([&] { full.writeByte('x'); }), " Disk full for PFWrite: 601");
    JQOOutputStream out(full);
    writeText(out, "buffered");
    // Buffered text is held until close flushes it, so the failure comes there, with 603.
    EXPECT_EQ(errorOf([&] { out.close(); }), " Disk full for PFWrite: 603");
    EXPECT_FALSE(full.isOpen());  // closed although the flush failed
}

TEST_F(FilesTest, ErrorTexts) {
    // osErrorCode turns errno values into the platform's codes and passes unmapped ones, such as
    // ENOENT, through unchanged.
    EXPECT_EQ(osErrorCode(EACCES), kOsErrorAccess);
    EXPECT_EQ(osErrorCode(EISDIR), kOsErrorAccess);  // errno 21, not "drive not ready"
    EXPECT_EQ(osErrorCode(EIO), kOsErrorNotReady);   // errno 5, not "in use"
    EXPECT_EQ(osErrorCode(ENOSPC), kOsErrorDiskFull);
    EXPECT_EQ(osErrorCode(ENOENT), ENOENT);
    // fileErrorText takes the mapped codes, so 21 here means drive not ready, although errno 21
    // maps to access denied.
    EXPECT_EQ(fileErrorText(21, "PFRead"), "Drive not ready for PFRead");
    EXPECT_EQ(fileErrorText(112, "/x"), "Disk full for /x");
    // A path is never read as a format: its "%" stays as it is.
    EXPECT_EQ(fileErrorText(2, "/a%s%d%n"), "File error 2 on /a%s%d%n");
    // Any errno can be described as a system error text.
    EXPECT_EQ(systemErrorText(ENOENT).rfind("System error: ", 0), 0u);
}

TEST_F(FilesTest, PathHelpers) {
    // withExtension replaces the extension of the last path part, or adds one if there is none.
    EXPECT_EQ(JQOFile("/a/marks.mk").withExtension(".csv").getPath(), "/a/marks.csv");
    EXPECT_EQ(JQOFile("/a/marks").withExtension(".csv").getPath(), "/a/marks.csv");
    // A dot in a folder name is not the file's extension.
    EXPECT_EQ(JQOFile("/a/v1.2/marks").withExtension(".csv").getPath(), "/a/v1.2/marks.csv");
    // A name starting with a dot has no extension, so the new one is appended.
    EXPECT_EQ(JQOFile("/a/.hidden").withExtension(".bak").getPath(), "/a/.hidden.bak");
    // baseName drops everything from the first dot, except a leading one.
    EXPECT_EQ(JQOFile("/a/marks.2007.mk").baseName(), "marks");
    EXPECT_EQ(JQOFile("/a/.profile").baseName(), ".profile");
    EXPECT_EQ(JQOFile("/a/Marks").baseName(), "Marks");
    EXPECT_EQ(JFile("/a/B/Marks.MK").getName(), "Marks.MK");
    // getAbsolutePath removes "." and ".." parts and resolves a relative path against the current
    // folder.
    EXPECT_EQ(JFile("/a/b/../c/./d.mk").getAbsolutePath(), "/a/c/d.mk");
    EXPECT_EQ(JFile("rel.mk").getAbsolutePath(), (fs::current_path() / "rel.mk").string());
}

TEST_F(FilesTest, FileOperations) {
    put("a.mk", "A");
    put("b.mk", "B");
    JQOFile a(path("a.mk"));
    EXPECT_TRUE(a.exists());
    EXPECT_FALSE(a.isDirectory());
    EXPECT_TRUE(a.canWrite());
    EXPECT_TRUE(JFile(m_dir).isDirectory());
    // canWrite is false for a file that does not exist.
    EXPECT_FALSE(JFile(path("nothing")).canWrite());

    // Renaming onto an existing file is refused and both files stay.
    EXPECT_EQ(errorOf([&] { a.renameTo(JFile(path("b.mk"))); }),
              "JFile.renameTo reports Security Exception " + path("b.mk"));
    EXPECT_EQ(get("a.mk"), "A");
    EXPECT_EQ(get("b.mk"), "B");
    // After a successful rename the JQOFile holds the new path, and the old name is gone.
    EXPECT_TRUE(a.renameTo(JFile(path("c.mk"))));
    EXPECT_EQ(a.getPath(), path("c.mk"));
    EXPECT_EQ(get("c.mk"), "A");
    EXPECT_FALSE(JFile(path("a.mk")).exists());

    // deleteIfExists reports whether there was a file to delete; deleteFile on a missing file
    // raises instead.
    EXPECT_TRUE(a.deleteIfExists());
    EXPECT_FALSE(a.deleteIfExists());
    EXPECT_EQ(errorOf([&] { a.deleteFile(); }),
              "JFile.delete reports Security Exception " + path("c.mk"));

    JFile sub(path("sub"));
    EXPECT_TRUE(sub.mkdir());
    EXPECT_TRUE(sub.isDirectory());
    // mkdir makes one level only; a missing parent raises, with errno 2 in the text.
    EXPECT_EQ(errorOf([&] { JFile(path("x/y")).mkdir(); }),
              "JFile.mkdir security exception " + path("x/y") + ", 2");
}

TEST_F(FilesTest, FolderListings) {
    put("One.MK", "");
    put("two.mk", "");
    put("three.csv", "");
    put("mk", "");
    fs::create_directory(path("Sub.mk"));  // folders are listed too
    // The filter keeps its extension upper-case and matches names ignoring case; "mk" without a
    // dot and "three.csv" do not match.
    JQOFilenameExtFilter filter(".mk");
    EXPECT_EQ(filter.extension(), ".MK");

    JStringList names;
    // list returns how many names it added, at most the limit, and folders with matching names
    // count as well.
    EXPECT_EQ(JFile(m_dir).list(filter, names, 100), 3);
    std::vector<std::string> got = names.values();
    // Names are sorted before comparing because the listing order is not fixed.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"One.MK", "Sub.mk", "two.mk"}));
    JStringList limited;
    EXPECT_EQ(JFile(m_dir).list(filter, limited, 2), 2);

    // JFilenameStringList puts the given prefix before each name, so its entries are full paths.
    JFilenameStringList paths(10, filter, m_dir + "/");
    std::vector<std::string> full = paths.values();
    std::sort(full.begin(), full.end());
    EXPECT_EQ(full, (std::vector<std::string>{path("One.MK"), path("Sub.mk"), path("two.mk")}));

    JStringList none;
    // A folder that is not there lists nothing and leaves errno 2 in lastOsError.
    EXPECT_EQ(JFile(path("absent")).list(filter, none, 10), 0);
    EXPECT_EQ(JFile::lastOsError(), 2);
}

TEST_F(FilesTest, CopyAndCompare) {
    const std::string bytes = pattern(70000);
    put("src", bytes);
    put("dst", "something longer than nothing");
    // The copy replaces the target's old contents whole.
    EXPECT_TRUE(copyFile(path("src"), path("dst")));
    EXPECT_EQ(get("dst"), bytes);
    EXPECT_TRUE(compareFiles(path("src"), path("dst")));

    std::string changed = bytes;
    // Only the last byte differs, so the comparison has to reach the end of the file to see it.
    changed[69999] = static_cast<char>(changed[69999] ^ 1);
    put("changed", changed);
    EXPECT_FALSE(compareFiles(path("src"), path("changed")));
    put("shorter", bytes.substr(0, 100));
    EXPECT_FALSE(compareFiles(path("src"), path("shorter")));
    // A missing file never compares equal, and the comparison does not create it.
    EXPECT_FALSE(compareFiles(path("src"), path("absent")));
    EXPECT_FALSE(JFile(path("absent")).exists());

    // A missing source leaves the target alone; copying a file onto itself loses nothing.
    EXPECT_FALSE(copyFile(path("absent"), path("dst")));
    EXPECT_EQ(get("dst"), bytes);
    // Copying a file onto itself returns false and leaves the file intact.
    EXPECT_FALSE(copyFile(path("src"), path("src")));
    EXPECT_EQ(get("src"), bytes);

    put("prefix", bytes.substr(0, 10));
    JFileInputStream longer(path("src")), prefix(path("prefix"));
    EXPECT_FALSE(streamsEqual(longer, prefix));  // a prefix is not equal
    JFileInputStream one(path("src")), two(path("dst"));
    EXPECT_TRUE(streamsEqual(one, two));
}

TEST_F(FilesTest, StringListFilesAndTextWriters) {
    JStringList list;
    list.add("first");
    list.add("");
    list.add(std::string("tab\there", 8));
    ASSERT_TRUE(writeFile(list, path("list.txt")));
    // Each line, the last included, ends with CRLF; empty lines and tabs are kept.
    EXPECT_EQ(get("list.txt"), "first\r\n\r\ntab\there\r\n");
    JStringList back;
    ASSERT_TRUE(readFile(back, path("list.txt")));
    EXPECT_EQ(back.values(), list.values());

    JStringList missing;
    // A failed read or write returns false and leaves the error text in the list's lastError.
    EXPECT_FALSE(readFile(missing, path("none.txt")));
    EXPECT_EQ(missing.lastError(), " File error 2 on " + path("none.txt") + ": 611");
    EXPECT_FALSE(writeFile(list, path("no/dir.txt")));
    EXPECT_NE(list.lastError(), "");

    {
        OutputFile file(path("text"));
        JQOOutputStream out(file.stream());
        // A null text writes nothing.
        writeText(out, static_cast<const std::string*>(nullptr));
        // writeTextSwapped writes the tab as byte 0xE5, as the expected bytes show; writeLineEnd
        // adds CRLF.
        writeTextSwapped(out, "a\tb");
        writeLineEnd(out);
        writeBuffer(out, JStringBuffer("end"));
        out.close();
        file.commit();
    }
    EXPECT_EQ(get("text"),
              "a\xE5"
              "b\r\nend");

    const std::string block("xy", 2);
    JBufferedMemoryStream memory(block);
    EXPECT_EQ(memory.available(), 2);
    EXPECT_EQ(memory.readByte(), 'x');
    EXPECT_EQ(memory.readByte(), 'y');
    EXPECT_EQ(memory.available(), 0);
    // Past its end the memory stream returns 0, not -1 as the file stream does.
    EXPECT_EQ(memory.readByte(), 0);
}

}  // namespace
}  // namespace qo
