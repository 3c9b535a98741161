/*
 * Wraps a lazily loaded libzip, both to read entries from an archive held in memory and to build
 * an archive in memory. Every entry point goes through loadedZipLibrary, which hands out the
 * function table only when loading recorded no error. ZipReader owns the opened archive; opening
 * an entry by name fills a ZipEntry that borrows the reader's library and counts the bytes left,
 * and reading a whole entry is built on that. packZipArchive adds members to a buffer source,
 * closes the archive into that buffer and reads the buffer back out as a string.
 */
#include "foundation/zip_archive.h"

#include <algorithm>
#include <memory>

namespace qo {

namespace {

const ZipLibrary& zipLibrary() {
    // A function-local static, so the library is loaded once per process; a failure stays recorded
    // in its error and is not retried.
    static const ZipLibrary library = loadLazyLibrary<ZipLibrary>(
        QO_LIBZIP_SONAME, [](ZipLibrary& table, void* handle) { QO_ZIP_FUNCTIONS(QO_LAZY_LOAD) });
    return library;
}

// Deflating at the fastest level: a spreadsheet of the largest markbook is some megabytes of
// repetitive XML, which the fastest level already shrinks tenfold in a fraction of the time.
constexpr zip_uint32_t kCompressionLevel = 1;

}  // namespace

const ZipLibrary* loadedZipLibrary(std::string& error) {
    const ZipLibrary& z = zipLibrary();
    if (!z.error.empty()) {
        error = z.error;
        return nullptr;
    }
    return &z;
}

ZipReader::~ZipReader() {
    // zip_discard closes without writing anything back, which suits an archive opened read-only.
    if (m_zip != nullptr) m_library->zip_discard(m_zip);
}

bool ZipReader::open(std::string_view archive) {
    m_library = loadedZipLibrary(m_error);
    if (m_library == nullptr) return false;
    const ZipLibrary& z = *m_library;
    zip_error_t zipError;
    z.zip_error_init(&zipError);
    // With freep 0 the source only points at the caller's bytes and never frees them.
    zip_source_t* source = z.zip_source_buffer_create(archive.data(), archive.size(), 0, &zipError);
    m_zip = source == nullptr ? nullptr : z.zip_open_from_source(source, ZIP_RDONLY, &zipError);
    if (m_zip == nullptr) {
        m_error = z.zip_error_strerror(&zipError);
        // When opening fails, the source still belongs to this code and is freed here; on success
        // the archive owns it.
        if (source != nullptr) z.zip_source_free(source);
    }
    z.zip_error_fini(&zipError);
    return m_zip != nullptr;
}

ZipEntry::~ZipEntry() {
    if (m_file != nullptr) m_library->zip_fclose(m_file);
}

long long ZipEntry::read(char* buffer, std::size_t size) {
    if (m_file == nullptr) return -1;
    // Each read is capped at the bytes left by the directory size; once none are left, zip_fread
    // is asked for 0 bytes and returns 0, the end.
    const zip_int64_t n = m_library->zip_fread(m_file, buffer, std::min(size, m_left));
    if (n < 0) {
        m_error = m_library->zip_file_strerror(m_file);
        return -1;
    }
    m_left -= static_cast<std::size_t>(n);
    return n;
}

// Checks run in order: a failed stat gives Missing, an unknown size Damaged, a size over the limit
// TooLarge (limit 1000, size 1001 gives the error "name > 1000"), and a failed open Damaged.
ZipReader::Entry ZipReader::open(const char* name, std::size_t limit, ZipEntry& entry) {
    if (m_zip == nullptr) return Entry::Damaged;
    const ZipLibrary& z = *m_library;
    zip_stat_t stat;
    z.zip_stat_init(&stat);
    if (z.zip_stat(m_zip, name, 0, &stat) != 0) {
        m_error = z.zip_strerror(m_zip);
        return Entry::Missing;
    }
    if ((stat.valid & ZIP_STAT_SIZE) == 0) {
        m_error = name;
        return Entry::Damaged;
    }
    if (stat.size > limit) {
        m_error = std::string(name) + " > " + std::to_string(limit);
        return Entry::TooLarge;
    }
    zip_file_t* file = z.zip_fopen(m_zip, name, 0);
    if (file == nullptr) {
        m_error = z.zip_strerror(m_zip);
        return Entry::Damaged;
    }
    // An entry that is reused has its previous file closed first.
    if (entry.m_file != nullptr) z.zip_fclose(entry.m_file);
    entry.m_library = m_library;
    entry.m_file = file;
    entry.m_size = entry.m_left = static_cast<std::size_t>(stat.size);
    return Entry::Read;
}

ZipReader::Entry ZipReader::read(const char* name, std::size_t limit, std::string& bytes) {
    bytes.clear();
    ZipEntry entry;
    if (const Entry opened = open(name, limit, entry); opened != Entry::Read) return opened;
    bytes.resize(entry.size());
    std::size_t got = 0;
    while (got < bytes.size()) {
        const long long n = entry.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            m_error = entry.error();
            bytes.clear();
            return Entry::Damaged;
        }
        // A short entry ends the loop early, and the string is trimmed to the bytes that arrived.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return Entry::Read;
}

std::optional<std::string> packZipArchive(const std::vector<ZipMember>& members,
                                          std::string& error) {
    const ZipLibrary* lib = loadedZipLibrary(error);
    if (lib == nullptr) return std::nullopt;
    const ZipLibrary& z = *lib;
    zip_error_t zipError;
    z.zip_error_init(&zipError);
    // The archive is made in a buffer the source keeps after the archive is closed.
    zip_source_t* buffer = z.zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (buffer == nullptr) {
        error = z.zip_error_strerror(&zipError);
        z.zip_error_fini(&zipError);
        return std::nullopt;
    }
    const std::unique_ptr<zip_source_t, decltype(z.zip_source_free)> owner(buffer,
                                                                           z.zip_source_free);
    // The extra reference keeps the buffer alive after zip_close frees the archive's hold on it;
    // owner drops the last reference on every return.
    z.zip_source_keep(buffer);
    zip_t* zip = z.zip_open_from_source(buffer, ZIP_TRUNCATE, &zipError);
    if (zip == nullptr) {
        error = z.zip_error_strerror(&zipError);
        z.zip_error_fini(&zipError);
        return std::nullopt;
    }
    z.zip_error_fini(&zipError);
    for (const ZipMember& m : members) {
        // The source points at the member's bytes without copying them; they are read when
        // zip_close writes the archive.
        zip_source_t* source = z.zip_source_buffer(zip, m.data.data(), m.data.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : z.zip_file_add(zip, m.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0 || z.zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                                    m.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                                    m.compressed ? kCompressionLevel : 0) != 0) {
            error = z.zip_strerror(zip);
            // A source that zip_file_add did not take is freed here; once added, the archive owns
            // it and zip_discard releases it.
            if (source != nullptr && index < 0) z.zip_source_free(source);
            z.zip_discard(zip);
            return std::nullopt;
        }
    }
    // zip_close compresses and writes every member into the buffer; on failure the archive is
    // still open and must be discarded.
    if (z.zip_close(zip) != 0) {
        error = z.zip_strerror(zip);
        z.zip_discard(zip);
        return std::nullopt;
    }
    zip_stat_t stat;
    z.zip_stat_init(&stat);
    // The size comes from stat, and the buffer has to be opened before it can be read from.
    if (z.zip_source_stat(buffer, &stat) != 0 || z.zip_source_open(buffer) != 0) {
        error = z.zip_error_strerror(z.zip_source_error(buffer));
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const zip_int64_t n = z.zip_source_read(buffer, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    z.zip_source_close(buffer);
    // A read that stopped early, with n of zero or below, shows up here as a byte count short of
    // the stat size.
    if (got != bytes.size()) {
        error = z.zip_error_strerror(z.zip_source_error(buffer));
        return std::nullopt;
    }
    return bytes;
}

}  // namespace qo
