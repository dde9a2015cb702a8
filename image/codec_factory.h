// ICodecFactory: what an image library asks of the codecs: the format tables (extension list,
// filter texts, extension lookup), recognising a stream's type by its first bytes among the
// enabled formats, and making the image object of a type id. The codec subsystem implements it
// (pNewCodecFactory); the library owns one per manager, with its enabled-format mask, its
// GDI+ codec switch and its SWF provider word. Not locked: callers that share a library
// between threads serialise through the library.
#pragma once

#include <cstdint>
#include <memory>

#include "image/format_mask.h"
#include "platform/win32/types.h"

class CImage;
class CImageLibrary;
class CStreamHolder;
class CXError;
class CXString;

class ICodecFactory {
public:
    virtual ~ICodecFactory() = default;

    // Message texts of the 14 filter ids, each on one line, separated by CR LF.
    virtual void GetFilterTexts(CXString& text) = 0;
    // Every extension of the table followed by a tab, in table order.
    virtual void GetExtensionList(CXString& text) = 0;
    // Sets (enable non-zero) or clears the SWF bit and stores the provider word; answers 1.
    virtual int32_t SetSwfSupport(int32_t enable, intptr_t provider) = 0;
    // Answers the previous switch value.
    virtual int32_t nSetUseGdiplusCodecs(int32_t flag) = 0;
    // A new image object of the type (one reference, the library as owner), or null.
    virtual CImage* pCreateCodec(int32_t typeId) = 0;
    virtual int32_t nTypeFromExtension(LPCWSTR extension) = 0;
    // The first enabled type in id order whose signature test accepts the stream, or 0.
    virtual int32_t nDetectType(CStreamHolder* stream, int32_t kind, CXError* error) = 0;
    // One signature test, gated by the mask and the source kind.
    virtual bool bMatchType(CStreamHolder* stream, int32_t kind, CXError* error,
                            int32_t typeId) = 0;

    // The extension of a named stream when its test confirms it, else probing; 0 for kinds
    // other than 1 to 4.
    int32_t nChooseType(CStreamHolder* stream, int32_t kind, CXError* error);

    virtual CFormatMask& rGetFormatMask() = 0;
    virtual intptr_t nGetSwfProvider() const = 0;
    virtual bool bUsesGdiplusCodecs() const = 0;
};

// A codec factory whose images belong to `owner`.
std::unique_ptr<ICodecFactory> pNewCodecFactory(CImageLibrary* owner);

// The extension of a file name: the text from its last "." (none past the last "/" or "\\"),
// or an empty text. Never null.
LPCWSTR pFindExtension(LPCWSTR name);
