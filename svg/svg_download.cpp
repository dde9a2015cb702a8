#include "svg/svg_download.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "foundation/xblob.h"
#include "svg/svg_wide_text.h"
#include "vm/protocol/http_component.h"
#include "vm/protocol/vm_services.h"
#include "vm/vm_value.h"

namespace {

// The body of the URL, or false when the component is missing or the transfer fails.
bool bFetch(const char* url, CXBlob* body) {
    if (gpVMServices == nullptr) return false;
    Held<IComposanteProxy> proxy(
        gpVMServices->pQueryComposanteProxy(kHttpProxy, kHttpComposante, kHttpName, nullptr));
    if (!proxy) return false;
    auto* http = static_cast<IHttpProxy*>(proxy.get());
    // Documents are UTF-8: a code-page reading would turn every non-ASCII character of the
    // URL into two other ones.
    const std::u16string wide = SvgUtf8ToWide(url);
    if (wide.empty() || !http->bRequest(wide.c_str(), 0, 0, 0, 0, 0, 0)) return false;
    CVMValue content;
    if (!http->bGetContent(content.pGetRecord(), 2)) return false;
    return content.nGetBuffer(*body) == 0;
}

bool bWriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The temporary directory as the C library's users take it.
std::string TemporaryDirectory() {
    const char* value = std::getenv("TMPDIR");
    std::string directory = value != nullptr && value[0] == '/' ? value : "/tmp";
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

// A new file with an unguessable name, created exclusively (never through a link someone
// planted) with owner-only access, holding the bytes; its name, or empty on failure.
std::string WriteTemporaryFile(const CXBlob& body) {
    std::string name = TemporaryDirectory() + "/svgXXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {};
    const size_t size = body.nGetSize() > 0 ? static_cast<size_t>(body.nGetSize()) : 0;
    const bool written = bWriteAll(fd, body.pGetData(), size);
    if (close(fd) != 0 || !written) {
        unlink(name.c_str());
        return {};
    }
    return name;
}

}  // namespace

bool bDownloadSvgReference(const char* url, std::string* file) {
    if (url == nullptr || file == nullptr) return false;
    CXBlob body;
    if (!bFetch(url, &body)) return false;
    *file = WriteTemporaryFile(body);
    return !file->empty();
}

bool bDeleteSvgDownload(const std::string& file) {
    return !file.empty() && unlink(file.c_str()) == 0;
}
