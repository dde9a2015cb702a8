// The JPEG library's IJG 6b interface (jpeglib.h needs the C stdio declarations first).
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
