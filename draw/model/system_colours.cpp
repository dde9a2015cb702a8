/*
 * Translates colour codes to GetSysColor indexes by a linear search of a fixed table.
 */
#include "draw/model/system_colours.h"

#include "platform/win32/user_colours.h"

namespace {

struct STSystemColourCode {
    uint32_t nCode;
    int nIndex;
};

// The whole code must match, low byte included: 0xF7000000 is the menu text, 0xF7000001 the menu.
// Two codes share COLOR_BTNHIGHLIGHT, so an index does not identify its code.
constexpr STSystemColourCode kSystemColourCodes[] = {
    {0xF1000000, COLOR_BTNHIGHLIGHT},  {0xF1800000, COLOR_BTNHIGHLIGHT},
    {0xF2000000, COLOR_BTNFACE},       {0xF3000000, COLOR_BTNSHADOW},
    {0xF3800000, COLOR_3DDKSHADOW},    {0xF4000000, COLOR_BTNTEXT},
    {0xF4800000, COLOR_WINDOW},        {0xF5000000, COLOR_HIGHLIGHT},
    {0xF5800000, COLOR_HIGHLIGHTTEXT}, {0xF6000000, COLOR_WINDOWTEXT},
    {0xF6800000, COLOR_SCROLLBAR},     {0xF7000000, COLOR_MENUTEXT},
    {0xF7000001, COLOR_MENU},          {0xF7800000, COLOR_APPWORKSPACE},
    {0xF7900001, COLOR_INFOBK},        {0xF7900002, COLOR_INFOTEXT},
};

}  // namespace

int nSystemColourIndex(uint32_t code) {
    for (const STSystemColourCode& entry : kSystemColourCodes)
        if (entry.nCode == code) return entry.nIndex;
    // Not 0, which is a valid index (COLOR_SCROLLBAR).
    return -1;
}
