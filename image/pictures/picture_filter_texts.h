// The picture layer's descriptions of the file types it opens, one per line in the user's
// language.
#pragma once

class CXString;

// 16 lines when every message text exists; a missing or empty text adds no line.
void GetPictureFilterTexts(CXString* out);
