/*
 * Looks up the format's name in the module's message texts and joins it with the image's
 * measurements into one line separated by tabs.
 */
#include "image/image_info_text.h"

#include "foundation/message_texts.h"
#include "foundation/module_def.h"
#include "foundation/xstring.h"

void FormatImageInfoText(CXString& out, int32_t formatNameId, int32_t width, int32_t height,
                         int32_t bitsPerPixel) {
    CXString name;
    // A missing text leaves the name empty.
    bGetMessageFrom(gModuleDef, nullptr, formatNameId, name);
    // A 32 by 16 image with 8 bits gives the name, then 32, 16 and 8; with an empty name the text
    // starts with a tab.
    FormatMessageText(out, u"%1\t%2!d!\t%3!d!\t%4!d!", name.pGetText(), width, height,
                      bitsPerPixel);
}
