// Walks an element's child elements in document order with one node object moved along the
// siblings.
#pragma once

#include "foundation/held_reference.h"
#include "vm/protocol/xml_components.h"

template <class Visit>
void ForEachChildElement(IXmlNode* node, Visit&& visit) {
    Held<IXmlNode> child(node->pGetChild(0, kXmlMaskElements));
    if (!child) return;
    do {
        visit(child.get());
    } while (child->bMoveToNextSibling(kXmlMaskElements, 0));
}
