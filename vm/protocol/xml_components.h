// The runtime's XML component "GestionnaireXML" as the SVG picture sees it: a manager that
// parses files and memory blocks into documents, the documents' top-level nodes and the nodes
// of their trees. Asked of the VM's services object with proxy code 10, component 4. Slot order
// is binding; documents and nodes are reference counted (slots 0 and 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/vm_services.h"

class CXError;
struct STVMValueRecord;

inline constexpr int32_t kXmlManagerProxy = 10;
inline constexpr int32_t kXmlComposante = 4;
inline constexpr WCHAR kXmlManagerName[] = u"GestionnaireXML";

// Node kinds (nGetKind) and the masks that select children and siblings by kind.
inline constexpr int32_t kXmlKindElement = 1;
inline constexpr int32_t kXmlKindText = 2;
inline constexpr int32_t kXmlKindCData = 4;
inline constexpr int32_t kXmlKindComment = 8;
inline constexpr int32_t kXmlKindInstruction = 16;
inline constexpr int32_t kXmlMaskElements = kXmlKindElement;
inline constexpr int32_t kXmlMaskCharacterData = kXmlKindText | kXmlKindCData;
inline constexpr int32_t kXmlMaskAny = -1;

class IXmlDocument;

class IXmlNode {
public:
    virtual int32_t AddRef() = 0;    // 0: the new count
    virtual int32_t Release() = 0;   // 1: the new count; the node object is freed at 0
    virtual int32_t nGetKind() = 0;  // 2: one of the kinds above
    // 3: the element's local name (a namespace prefix left out), null for other kinds.
    virtual const char* pGetName() = 0;
    // 4: the UTF-8 content of a text or character-data node (also comments and
    // instructions); null for elements.
    virtual const char* pGetText() = 0;
    // 5: the attribute's UTF-8 value, null when absent; valid while this node object is
    // referenced. A prefixed attribute answers its local name when no unprefixed one has it
    // ("href" finds "xlink:href").
    virtual const char* pGetAttribute(const char* name) = 0;
    // 6: the first child of any kind (referenced), or null.
    virtual IXmlNode* pGetFirstChild(int32_t reserved) = 0;
    // 7: the index-th child among those whose kind is in the mask (referenced), or null.
    virtual IXmlNode* pGetChild(int32_t index, int32_t mask) = 0;
    // 8: moves this object to its next sibling whose kind is in the mask; false at the end
    // (the object stays where it was).
    virtual bool bMoveToNextSibling(int32_t mask, int32_t reserved) = 0;
    // 9: a referenced handle of this node, valid while it or the document is referenced.
    virtual IXmlNode* pGetReference(IXmlDocument* document, int32_t reserved) = 0;

protected:
    ~IXmlNode() = default;
};

class IXmlDocument {
public:
    virtual int32_t AddRef() = 0;   // 0
    virtual int32_t Release() = 0;  // 1: the tree lives on while any of its nodes does
    // 2: the index-th top-level node (elements, text, comments, instructions; referenced),
    // or null past the end.
    virtual IXmlNode* pGetTopNode(int32_t index) = 0;

protected:
    ~IXmlDocument() = default;
};

class IXmlManagerProxy : public IComposanteProxy {
public:
    // Slot 7: a new document (one reference) of the file whose full name the string value
    // holds, or null when it cannot be read or parsed. The words are the caller's options.
    virtual IXmlDocument* pParseFile(const STVMValueRecord* name, int32_t mode, int32_t a,
                                     int32_t b, CXError* error) = 0;
    // Slot 8: the same for `count` bytes in memory.
    virtual IXmlDocument* pParseMemory(const void* bytes, size_t count, int32_t reserved,
                                       CXError* error) = 0;

protected:
    ~IXmlManagerProxy() = default;
};
