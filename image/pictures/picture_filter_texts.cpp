/*
 * Builds the list of picture file types by looking up each message number in order and joining the
 * texts found with line breaks.
 */
#include "image/pictures/picture_filter_texts.h"

#include <cstdint>

#include "codecs/filter_texts.h"
#include "foundation/message_texts.h"
#include "foundation/module_def.h"
#include "foundation/xstring.h"

namespace {

// The image library's list, then the formats only pictures open (25024 comes twice).
constexpr int32_t kPictureFilterTextIds[] = {885,   25022, 25021, 25023, 308,  1390, 310,   312,
                                             25945, 25024, 1008,  25043, 1010, 5642, 25024, 26007};

}  // namespace

void GetPictureFilterTexts(CXString* out) {
    if (out == nullptr) return;
    *out = static_cast<LPCWSTR>(nullptr);
    for (const int32_t id : kPictureFilterTextIds) {
        CXString text;
        if (!bGetMessageFrom(gModuleDef, nullptr, id, text)) continue;
        // Putting the break before a text, and only once something is there, avoids a blank first
        // line when the leading messages are missing and a stray break at the end.
        if (!out->bIsEmpty()) out->AppendStrings(1, u"\r\n");
        AppendOnOneLine(*out, text);
    }
}
