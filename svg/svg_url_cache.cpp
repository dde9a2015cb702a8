/*
 * Answers a repeated URL from a map and downloads on a miss, keeping both forms of the file name
 * until the files are deleted.
 */
#include "svg/svg_url_cache.h"

#include "svg/svg_download.h"
#include "svg/svg_wide_text.h"

bool CSvgUrlCache::bResolve(const char* url, std::u16string* file) {
    if (url == nullptr || file == nullptr) return false;
    auto found = m_files.find(url);
    if (found != m_files.end()) {
        *file = found->second.wide;
        return true;
    }
    STDownload download;
    if (!bDownloadSvgReference(url, &download.file)) return false;
    download.wide = SvgUtf8ToWide(download.file.c_str());
    if (download.wide.empty()) {
        // Not yet in the map, this file would be missed by Clear, so it is deleted here.
        bDeleteSvgDownload(download.file);
        return false;
    }
    *file = m_files.emplace(url, std::move(download)).first->second.wide;
    return true;
}

void CSvgUrlCache::Clear() {
    for (const auto& entry : m_files)
        bDeleteSvgDownload(entry.second.file);
    m_files.clear();
}
