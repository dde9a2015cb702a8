/*
 * Searches the top-level nodes in turn, testing each one itself and then walking the tree below
 * it. The walk keeps its own stack of nodes, one per level, and owns a reference to each until it
 * is popped or the search ends.
 */
#include "svg/svg_document_walk.h"

#include <strings.h>

#include <vector>

#include "vm/protocol/xml_components.h"

namespace {

bool bIsNamed(IXmlNode* node, const char* name) {
    if (node->nGetKind() != kXmlKindElement) return false;
    const char* tag = node->pGetName();
    return tag != nullptr && strcasecmp(tag, name) == 0;
}

// Depth first below `top`: each level of `path` is a node object moved along its siblings.
IXmlNode* pSearchBelow(IXmlNode* top, IXmlDocument* document, const char* name) {
    std::vector<IXmlNode*> path;
    if (IXmlNode* first = top->pGetFirstChild(0)) path.push_back(first);
    IXmlNode* found = nullptr;
    while (!path.empty() && found == nullptr) {
        IXmlNode* current = path.back();
        if (bIsNamed(current, name)) {
            // The caller needs a reference of its own, since the loop at the end releases each
            // node still on the path, this one included.
            found = current->pGetReference(document, 0);
            break;
        }
        // The top node is level 1; its children level 2.
        IXmlNode* child = static_cast<int32_t>(path.size()) + 1 < kSvgMaxDepth
                              ? current->pGetFirstChild(0)
                              : nullptr;
        if (child != nullptr) {
            path.push_back(child);
            continue;
        }
        // With no child to enter, the deepest node moves on to its next sibling. Levels without
        // one are released and popped until an ancestor can move; an empty path means the tree is
        // exhausted.
        while (!path.empty() && !path.back()->bMoveToNextSibling(kXmlMaskAny, 0)) {
            path.back()->Release();
            path.pop_back();
        }
    }
    for (IXmlNode* node : path)
        node->Release();
    return found;
}

}  // namespace

IXmlNode* pFindSvgElement(IXmlDocument* document, const char* name) {
    if (document == nullptr || name == nullptr) return nullptr;
    for (int32_t i = 0;; ++i) {
        IXmlNode* top = document->pGetTopNode(i);
        if (top == nullptr) return nullptr;
        IXmlNode* found = bIsNamed(top, name) ? top->pGetReference(document, 0)
                                              : pSearchBelow(top, document, name);
        top->Release();
        if (found != nullptr) return found;
    }
}
