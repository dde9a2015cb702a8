/*
 * Turns the parse requests made to the XML proxy into calls of pParseXmlDocument. A file request
 * first reduces its value record to a UTF-8 path and reads the whole file; a memory request passes
 * its block straight on. Null is the one sign of failure, whether the name, the file or the XML
 * was at fault. The registered lambda makes a new proxy per query, with one reference that Release
 * gives back.
 */
#include "host/components/xml_manager.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/components/xml_document.h"
#include "host/vm/vm_value_record.h"
#include "platform/fonts/text_utf.h"
#include "vm/protocol/xml_components.h"

namespace qxhost {

namespace {

class XmlManager final : public IXmlManagerProxy {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return kXmlComposante; }
    void Release() override {
        if (--refs_ == 0) delete this;
    }

    IXmlDocument* pParseFile(const STVMValueRecord* name, int32_t, int32_t, int32_t,
                             CXError*) override {
        if (name == nullptr) return nullptr;
        const ValueReading reading = ReadValueRecord(name);
        // Values without text, null values and empty texts name no file and are refused before the
        // disk is touched.
        if (!reading.hasText || reading.null || reading.text.empty()) return nullptr;
        // Read here rather than through libxml2's loader, which reports a missing file on
        // standard error whatever the options say.
        const std::string path = qx::fonts::Utf16ToUtf8(reading.text);
        // Only regular files: a FIFO or a device would block or never end.
        std::error_code failed;
        if (!std::filesystem::is_regular_file(path, failed)) return nullptr;
        std::ifstream file(path, std::ios::binary);
        if (!file) return nullptr;
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        if (file.bad()) return nullptr;
        // The bytes end with this method, while the tree built from them lives on in the document.
        // An empty file gives null, since the parser function refuses a count of zero.
        return pParseXmlDocument(bytes.data(), bytes.size(), path.c_str());
    }
    IXmlDocument* pParseMemory(const void* bytes, size_t count, int32_t, CXError*) override {
        return pParseXmlDocument(bytes, count, nullptr);
    }

private:
    ~XmlManager() = default;

    std::atomic<int32_t> refs_{1};
};

}  // namespace

IComposanteProxy* NewXmlManager() {
    return new XmlManager();
}

void RegisterXmlComponent(Services& services) {
    services.RegisterProxy(kXmlManagerName,
                           [](int32_t, int32_t, CXError*) { return NewXmlManager(); });
}

}  // namespace qxhost
