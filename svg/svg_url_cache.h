// CSvgUrlCache: the "http://" references of one SVG picture and the temporary files their
// downloads went into. A URL is fetched once per document; a failed download is not kept, so
// a later reference tries again. Clearing deletes every file.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

class CSvgUrlCache {
public:
    CSvgUrlCache() = default;
    ~CSvgUrlCache() { Clear(); }
    CSvgUrlCache(const CSvgUrlCache&) = delete;
    CSvgUrlCache& operator=(const CSvgUrlCache&) = delete;

    // The file of the URL (its text as written), downloaded now when not cached yet.
    bool bResolve(const char* url, std::u16string* file);
    // Deletes the files (one that cannot be deleted is left behind silently) and forgets them.
    void Clear();
    size_t nCount() const { return m_files.size(); }

private:
    struct STDownload {
        std::string file;     // as the C library named it, for the deletion
        std::u16string wide;  // as the system calls take it
    };
    std::unordered_map<std::string, STDownload> m_files;
};
