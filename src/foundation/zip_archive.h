#pragma once

// Zip archives through libzip, opened by name when an archive is first used (lazy_library.h):
// the dictionary archive and the spreadsheet files are zip archives.

#include <zip.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/lazy_library.h"

// clang-format off
#define QO_ZIP_FUNCTIONS(X)                                                                     \
    X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code) \
    X(zip_error_strerror) X(zip_fclose) X(zip_file_add) X(zip_file_strerror) X(zip_fopen)       \
    X(zip_fread) X(zip_libzip_version) X(zip_open) X(zip_open_from_source) X(zip_source_buffer) \
    X(zip_source_buffer_create) X(zip_source_free) X(zip_stat) X(zip_stat_init) X(zip_strerror) \
    X(zip_source_keep) X(zip_source_open) X(zip_source_read) X(zip_source_close)                \
    X(zip_source_stat) X(zip_set_file_compression) X(zip_source_error)
// clang-format on

namespace qo {

struct ZipLibrary {
    QO_ZIP_FUNCTIONS(QO_LAZY_MEMBER)
    std::string error;  // why it could not be loaded; the functions are then null
};

// The library, or nothing with the reason in `error`.
const ZipLibrary* loadedZipLibrary(std::string& error);

// One entry of an archive, read in pieces: no more than the size the archive's directory
// gives is unpacked, however much the compressed data would give.
class ZipEntry {
public:
    ZipEntry() = default;
    ZipEntry(const ZipEntry&) = delete;
    ZipEntry& operator=(const ZipEntry&) = delete;
    ~ZipEntry();

    // Up to `size` bytes of the entry; 0 at its end, -1 (the reason in error()) when damaged.
    long long read(char* buffer, std::size_t size);
    std::size_t size() const { return m_size; }
    const std::string& error() const { return m_error; }

private:
    friend class ZipReader;
    const ZipLibrary* m_library = nullptr;
    zip_file_t* m_file = nullptr;
    std::size_t m_size = 0;
    std::size_t m_left = 0;
    std::string m_error;
};

// An archive held in memory, opened for reading its entries by name.
class ZipReader {
public:
    enum class Entry { Read, Missing, TooLarge, Damaged };

    ZipReader() = default;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    // False, with the reason in error(), when the library cannot be loaded (libraryMissing())
    // or the bytes are not a zip archive. The bytes must outlive the reader.
    bool open(std::string_view archive);
    // The entry's bytes; an entry whose size is over the limit is not unpacked at all, so an
    // archive that unpacks to gigabytes costs nothing.
    Entry read(const char* name, std::size_t limit, std::string& bytes);
    // The entry opened to be read in pieces (Entry::Read); it must not outlive the reader.
    Entry open(const char* name, std::size_t limit, ZipEntry& entry);
    const std::string& error() const { return m_error; }
    bool libraryMissing() const { return m_library == nullptr; }

private:
    const ZipLibrary* m_library = nullptr;
    zip_t* m_zip = nullptr;
    std::string m_error;
};

// One entry of an archive to be made; the data must live until the archive is made.
struct ZipMember {
    std::string name;
    std::string_view data;
    bool compressed = true;  // stored as it is otherwise (a spreadsheet's "mimetype" must be)
};

// The bytes of an archive holding the members in this order; nothing, with the reason in
// `error`, when the library cannot be loaded or fails.
std::optional<std::string> packZipArchive(const std::vector<ZipMember>& members,
                                          std::string& error);

}  // namespace qo
