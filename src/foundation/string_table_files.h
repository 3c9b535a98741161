#pragma once

// String tables and files: the writers that create a file from a path, and the input files that
// read a whole file into a table with the reader its format needs.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/last_error.h"
#include "foundation/output_file.h"
#include "foundation/string_table.h"

namespace qo {

// Raises JIOException " $: #" with the file-error text for an operating-system error code;
// subject is the path for an open or create, or the operation's word for a read or write.
[[noreturn]] void throwTableFileError(int code, const std::string& subject, int operation);

// The whole file as bytes; raises JIOException when it cannot be opened or read, or is not a
// regular file (a FIFO is refused without waiting for a writer).
std::string readTableFile(const std::string& path);

// Writes a table to a file through the one file writer (foundation/output_file.h): the file is
// replaced by end, and left as it was when the writer is destroyed without it. Creating the
// output raises JIOException, and so does end when the file cannot be written.
class JStringTableTabPathWriter : public JStringTableTabStreamWriter {
public:
    explicit JStringTableTabPathWriter(const std::string& path);
    ~JStringTableTabPathWriter() override;
    void end() override;

private:
    std::unique_ptr<OutputFile> m_output;
    std::ostringstream m_text;
};

class JStringTableCSVPathWriter : public JStringTableCSVStreamWriter {
public:
    explicit JStringTableCSVPathWriter(const std::string& path);
    ~JStringTableCSVPathWriter() override;
    void end() override;

private:
    std::unique_ptr<OutputFile> m_output;
    std::ostringstream m_text;
};

// A file read into a table owned by the input file. The plain input file reads tab-separated
// text; the subclasses choose the reader.
class JStringTableInputFile : public JLastErrorObject {
public:
    explicit JStringTableInputFile(std::string path);
    virtual ~JStringTableInputFile() = default;
    JStringTableInputFile(const JStringTableInputFile&) = delete;
    JStringTableInputFile& operator=(const JStringTableInputFile&) = delete;

    // Replaces the table's contents with the file's. Opening or reading raises JIOException;
    // cells that did not fit in the table are left out and reported as the last error.
    void load();
    JStringTable& table() { return m_table; }
    const JStringTable& table() const { return m_table; }
    const std::string& path() const { return m_path; }

protected:
    // The reader for the file's contents.
    virtual std::unique_ptr<JStringTableReader> createReader(std::string data);

private:
    std::string m_path;
    JStringTable m_table;
    std::unique_ptr<JStringTableReader> m_reader;
};

class JStringTableCSVInputFile : public JStringTableInputFile {
public:
    using JStringTableInputFile::JStringTableInputFile;

protected:
    std::unique_ptr<JStringTableReader> createReader(std::string data) override;
};

// Tab- or comma-separated, told apart by the start of the file (detectTableFormat) at every
// load.
class JStringTableAutoInputFile : public JStringTableInputFile {
public:
    using JStringTableInputFile::JStringTableInputFile;
    // The format the last load chose.
    TableTextFormat format() const { return m_format; }

protected:
    std::unique_ptr<JStringTableReader> createReader(std::string data) override;

private:
    TableTextFormat m_format = TableTextFormat::Csv;
};

}  // namespace qo
