// Length of a zero-terminated UTF-16 text.
#include "platform/win32/kernel.h"

int WINAPI lstrlenW(LPCWSTR text) {
    if (text == nullptr) return 0;
    int length = 0;
    while (text[length] != u'\0')
        ++length;
    return length;
}
