/*
 * Translates through one switch without state, so negative and unlisted modes reach the default
 * too.
 */
#include "draw/gdi/clip_mode.h"

#include "platform/win32/gdi.h"

int32_t nClipModeToRegionMode(int32_t mode) {
    switch (mode) {
        case 0:
        case 2:
            return RGN_AND;
        case 1:
            return RGN_DIFF;
        default:
            return RGN_COPY;
    }
}
