// Documents of the XML component: libxml2 trees behind the document and node interfaces,
// parsed without network access, without loading external DTDs or entities and without
// substituting entities, within libxml2's normal size and depth limits.
#pragma once

#include <cstddef>

class IXmlDocument;

namespace qxhost {

// A new document (one reference) of `count` bytes, or null when they are not well-formed
// XML. `url` (or null) names the document in libxml2's records only; nothing is fetched.
IXmlDocument* pParseXmlDocument(const void* bytes, size_t count, const char* url);

}  // namespace qxhost
