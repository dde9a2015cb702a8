// The library's destination manager on a module stream, written in blocks of 4096 bytes; a
// failed or short write, or a failed flush, is a library error.
#pragma once

#include "codecs/jpeg/jpeg_library.h"

class CStreamHolder;

void JpegStreamDest(j_compress_ptr cinfo, CStreamHolder* stream);
