#include "host/components/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

#include "vm/protocol/xml_components.h"

namespace qxhost {

namespace {

// No network, no external DTD, no entity substitution (so neither entity expansion nor
// external entities reach the tree), no lifted limits; errors stay quiet.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The kind a libxml2 node is exposed as; 0 for nodes the component hides (DTDs, entity
// references and declarations).
int32_t nKindOf(const xmlNode* node) {
    switch (node->type) {
        case XML_ELEMENT_NODE:
            return kXmlKindElement;
        case XML_TEXT_NODE:
            return kXmlKindText;
        case XML_CDATA_SECTION_NODE:
            return kXmlKindCData;
        case XML_COMMENT_NODE:
            return kXmlKindComment;
        case XML_PI_NODE:
            return kXmlKindInstruction;
        default:
            return 0;
    }
}

bool bMatches(const xmlNode* node, int32_t mask) {
    const int32_t kind = nKindOf(node);
    return kind != 0 && (kind & mask) != 0;
}

// The index-th node from `node` on (following siblings) whose kind is in the mask.
xmlNode* pNthMatching(xmlNode* node, int32_t index, int32_t mask) {
    if (index < 0) return nullptr;
    for (; node != nullptr; node = node->next) {
        if (!bMatches(node, mask)) continue;
        if (index-- == 0) return node;
    }
    return nullptr;
}

// The part of a name after its prefix.
const char* pLocalPart(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

class XmlDocument final : public IXmlDocument {
public:
    explicit XmlDocument(xmlDocPtr doc) : doc_(doc) {}

    int32_t AddRef() override { return ++refs_; }
    int32_t Release() override {
        const int32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    IXmlNode* pGetTopNode(int32_t index) override;

private:
    ~XmlDocument() { xmlFreeDoc(doc_); }

    xmlDocPtr doc_;
    std::atomic<int32_t> refs_{1};
};

class XmlNode final : public IXmlNode {
public:
    // Keeps the document (and so the tree) alive while the node object lives.
    XmlNode(IXmlDocument* document, xmlNode* node) : document_(document), node_(node) {
        document_->AddRef();
    }

    int32_t AddRef() override { return ++refs_; }
    int32_t Release() override {
        const int32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    int32_t nGetKind() override { return nKindOf(node_); }
    const char* pGetName() override {
        if (node_->type != XML_ELEMENT_NODE || node_->name == nullptr) return nullptr;
        // A prefix the document never declared stays in libxml2's name.
        return pLocalPart(reinterpret_cast<const char*>(node_->name));
    }
    const char* pGetText() override {
        if (node_->type == XML_ELEMENT_NODE) return nullptr;
        return node_->content != nullptr ? reinterpret_cast<const char*>(node_->content) : "";
    }
    const char* pGetAttribute(const char* name) override;
    IXmlNode* pGetFirstChild(int32_t) override {
        return pWrap(node_->type == XML_ELEMENT_NODE ? pNthMatching(node_->children, 0, kXmlMaskAny)
                                                     : nullptr);
    }
    IXmlNode* pGetChild(int32_t index, int32_t mask) override {
        return pWrap(node_->type == XML_ELEMENT_NODE ? pNthMatching(node_->children, index, mask)
                                                     : nullptr);
    }
    bool bMoveToNextSibling(int32_t mask, int32_t) override {
        xmlNode* next = pNthMatching(node_->next, 0, mask);
        if (next == nullptr) return false;
        node_ = next;
        return true;
    }
    IXmlNode* pGetReference(IXmlDocument*, int32_t) override { return pWrap(node_); }

private:
    ~XmlNode() { document_->Release(); }

    IXmlNode* pWrap(xmlNode* node) {
        return node != nullptr ? new XmlNode(document_, node) : nullptr;
    }
    static const char* pValueOf(const xmlAttr* attribute) {
        const xmlNode* value = attribute->children;
        if (value == nullptr) return "";
        // One text child (the usual case): its content lives as long as the tree.
        if (value->next == nullptr && value->type == XML_TEXT_NODE && value->content != nullptr)
            return reinterpret_cast<const char*>(value->content);
        return nullptr;
    }

    IXmlDocument* document_;
    xmlNode* node_;
    std::atomic<int32_t> refs_{1};
    // Values put together from several children, kept while this object lives.
    std::deque<std::string> joined_;
};

IXmlNode* XmlDocument::pGetTopNode(int32_t index) {
    xmlNode* node = pNthMatching(doc_->children, index, kXmlMaskAny);
    return node != nullptr ? new XmlNode(this, node) : nullptr;
}

const char* XmlNode::pGetAttribute(const char* name) {
    if (name == nullptr || node_->type != XML_ELEMENT_NODE) return nullptr;
    const xmlAttr* found = nullptr;
    for (const xmlAttr* a = node_->properties; a != nullptr; a = a->next) {
        const char* attributeName = reinterpret_cast<const char*>(a->name);
        const bool prefixed = a->ns != nullptr || std::strchr(attributeName, ':') != nullptr;
        if (std::strcmp(pLocalPart(attributeName), name) != 0) continue;
        found = a;
        if (!prefixed) break;  // the unprefixed form wins over a prefixed one
    }
    if (found == nullptr) return nullptr;
    if (const char* direct = pValueOf(found)) return direct;
    xmlChar* value = xmlNodeListGetString(node_->doc, found->children, 1);
    joined_.emplace_back(value != nullptr ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
    return joined_.back().c_str();
}

// Documents that came out of the parser with a fatal error are dropped, so that a caller
// never walks a half-built tree.
IXmlDocument* pWrapParsed(xmlParserCtxtPtr context, xmlDocPtr doc) {
    const bool wellFormed = context->wellFormed != 0;
    xmlFreeParserCtxt(context);
    if (doc == nullptr) return nullptr;
    if (!wellFormed) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return new XmlDocument(doc);
}

}  // namespace

IXmlDocument* pParseXmlDocument(const void* bytes, size_t count, const char* url) {
    if (bytes == nullptr || count == 0 ||
        count > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) return nullptr;
    return pWrapParsed(context,
                       xmlCtxtReadMemory(context, static_cast<const char*>(bytes),
                                         static_cast<int>(count), url, nullptr, kParseOptions));
}

}  // namespace qxhost
