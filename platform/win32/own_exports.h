// Look-ups among the exports of this platform library itself, for the stand-in libraries
// whose exports are the platform's own calls.
#pragma once

// The address of `procName` when this library exports it, else null. dlsym also searches
// the libraries this one depends on (the C library): what it finds there is not ours.
void* pFindOwnExport(const char* procName);
