#pragma once

// String tables and files: the writers that create a file from a path, and the input files that
// read a whole file into a table with the reader its format needs.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/last_error.h"
#include "foundation/string_table.h"

namespace qo {

// Raises JIOException " $: #" with the file-error text for an operating-system error code;
// subject is the path for an open or create, or the operation's word for a read or write.
[[noreturn]] void throwTableFileError(int code, const std::string& subject, int operation);

// The whole file as bytes; raises JIOException when it cannot be opened or read, or is not a
// regular file (a FIFO is refused without waiting for a writer).
std::string readTableFile(const std::string& path);

// Creates (or replaces) the file at the path and writes through a 32 KB buffer; the file is
// closed by end, or when the writer is destroyed. Creating raises JIOException.
class JStringTableTabPathWriter : public JStringTableTabStreamWriter {
public:
    explicit JStringTableTabPathWriter(const std::string& path);
    ~JStringTableTabPathWriter() override;
    void end() override;

private:
    std::vector<char> m_buffer;
    std::ofstream m_file;
};

class JStringTableCSVPathWriter : public JStringTableCSVStreamWriter {
public:
    explicit JStringTableCSVPathWriter(const std::string& path);
    ~JStringTableCSVPathWriter() override;
    void end() override;

private:
    std::vector<char> m_buffer;
    std::ofstream m_file;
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
