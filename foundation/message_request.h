// The records of a message lookup: a request into the module's own message blocks, and the
// record that component command functions (CommandeComposante code 3) fill.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

struct STMessageRequest {
    int32_t nMessageId;
    int32_t nLanguage;                 // a Windows primary language identifier
    const unsigned char* pPackedText;  // in the block, once found
    int32_t nPackedLength;             // bytes
    int32_t nOutputForm;               // 1: the text unpacks to UTF-8, 2: to UTF-16
    int32_t nKind;                     // message kind 0 to 3; -1 until found

    // Language 0 asks for the current language.
    void Init(int32_t messageId, int32_t language);
};

// CommandeComposante code 3: fills pBuffer (nBufferSize characters) with the text of
// nMessageId; the length written goes to nResult as well as being answered.
struct STComposanteMessage {
    int32_t nSize;  // sizeof (STComposanteMessage)
    int32_t nMessageId;
    WCHAR* pBuffer;
    int32_t nBufferSize;
    int32_t nResult;
};
