// The library's source manager on a module stream, read in blocks of 4096 bytes. An input that
// ends early is completed with an end-of-image marker, so truncated files decode as far as
// they go; an empty input is a library error.
#pragma once

#include "codecs/jpeg/jpeg_library.h"

class CStreamHolder;

void JpegStreamSource(j_decompress_ptr cinfo, CStreamHolder* stream);
