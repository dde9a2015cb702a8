// The host's XML documents over arbitrary bytes: parse, then walk every node of every kind,
// reading names, texts and the attributes the SVG picture asks for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/components/xml_document.h"
#include "vm/protocol/xml_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IXmlDocument* document = qxhost::pParseXmlDocument(data, size, nullptr);
    if (document == nullptr) return 0;
    // Each entry owns one reference, given back after its visit or, for entries still waiting at
    // the visit cap, by the loop after the walk.
    std::vector<IXmlNode*> pending;
    for (int32_t i = 0; IXmlNode* top = document->pGetTopNode(i); ++i)
        pending.push_back(top);
    size_t visited = 0;
    // Volatile, so the compiler cannot drop the character reads whose only purpose is to touch the
    // returned strings.
    volatile size_t sink = 0;
    while (!pending.empty() && visited < 100000) {
        IXmlNode* node = pending.back();
        pending.pop_back();
        ++visited;
        if (const char* name = node->pGetName()) sink = sink + name[0];
        if (const char* text = node->pGetText()) sink = sink + text[0];
        for (const char* attribute : {"href", "id", "d", "viewBox", "width"})
            if (const char* value = node->pGetAttribute(attribute)) sink = sink + value[0];
        if (IXmlNode* child = node->pGetChild(0, kXmlMaskCharacterData)) child->Release();
        if (IXmlNode* child = node->pGetFirstChild(0)) {
            // bMoveToNextSibling moves the handle itself, so a second reference does the walking
            // while the pushed child stays on the first sibling. Each further stop is pushed as a
            // reference of its own, and the handle is released once the siblings run out.
            IXmlNode* handle = child->pGetReference(document, 0);
            pending.push_back(child);
            while (handle->bMoveToNextSibling(kXmlMaskAny, 0))
                pending.push_back(handle->pGetReference(document, 0));
            handle->Release();
        }
        node->Release();
    }
    for (IXmlNode* node : pending)
        node->Release();
    document->Release();
    return 0;
}
