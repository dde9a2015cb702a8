/*
 * Holds the version marker, whose letter at index 13 is F, so the function here gives 12 for it; a
 * marker passed in must have at least 14 units.
 */
#include "module/module_version.h"

const WCHAR gszVersionMarker[] = u"VersionVI: 01F270077j";

int32_t nLanguageFromMarker(const WCHAR* marker) {
    switch (marker[13]) {
        case u'A':
            return 9;
        case u'C':
            return 4;
        case u'E':
            return 10;
        default:
            return 12;
    }
}
