#include "svg/svg_url_cache.h"

#include "foundation/file_system.h"
#include "svg/svg_download.h"

bool CSvgUrlCache::bResolve(const char* url, std::u16string* file) {
    if (url == nullptr || file == nullptr) return false;
    auto found = m_files.find(url);
    if (found != m_files.end()) {
        *file = found->second;
        return true;
    }
    std::u16string downloaded;
    if (!bDownloadSvgReference(url, &downloaded)) return false;
    *file = m_files.emplace(url, std::move(downloaded)).first->second;
    return true;
}

void CSvgUrlCache::Clear() {
    for (const auto& entry : m_files)
        bDeleteFile(entry.second.c_str());
    m_files.clear();
}
