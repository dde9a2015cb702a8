/*
 * Picks a codec type for a stream: a named source's extension is a hint that a signature test must
 * confirm, and probing the content decides otherwise.
 */
#include "foundation/stream_holder.h"
#include "image/codec_factory.h"
#include "image/image_types.h"

LPCWSTR pFindExtension(LPCWSTR name) {
    if (!name) return u"";
    const WCHAR* end = name;
    while (*end)
        ++end;
    for (const WCHAR* p = end; p != name;) {
        --p;
        if (*p == u'.') return p;
        if (*p == u'/' || *p == u'\\') break;
    }
    // The empty text returned here is the end of the caller's own string, so it lives as long as
    // the name; "a.b/c" ends up here.
    return end;
}

int32_t ICodecFactory::nChooseType(CStreamHolder* stream, int32_t kind, CXError* error) {
    if (!stream) return 0;
    switch (kind) {
        case kSourceFile:
        case kSourceNamedMemory: {
            LPCWSTR name = stream->pGetName();
            if (name && *name) {
                const int32_t type = nTypeFromExtension(pFindExtension(name));
                // An unknown extension, or one whose test fails, falls through to probing.
                if (type != 0 && bMatchType(stream, kind, error, type)) return type;
            }
            return nDetectType(stream, kind, error);
        }
        case kSourceVMDataBlock:
        case kSourcePackedDib:
            return nDetectType(stream, kind, error);
        default:
            return 0;
    }
}
