// Searches of an XML document's element trees without recursion: deep documents never reach
// the stack, and the search goes no deeper than the walk's depth cap.
#pragma once

#include <cstdint>

class IXmlDocument;
class IXmlNode;

// Nesting deeper than this is not searched (the renderer's walk stops at the same depth).
inline constexpr int32_t kSvgMaxDepth = 256;

// The first element, in document order over the top-level nodes, whose tag name equals
// `name` ignoring ASCII case, with a reference for the caller; null when there is none.
IXmlNode* pFindSvgElement(IXmlDocument* document, const char* name);
