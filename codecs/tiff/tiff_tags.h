// Tag values of a TIFF directory as VM values, and the tag numbers of a directory in file
// order.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

class CVMValue;
class CStreamHolder;

// The tag of the handle's current directory; false for tags the library does not know, absent
// ones, the colour map, the transfer function and types without a VM form.
bool bTiffTagValue(TIFF* tiff, int32_t tag, CVMValue* value);

// The tag numbers of the directory at `offset`, read from the stream in the file's byte order;
// empty when the directory does not lie within the stream.
std::vector<uint16_t> TiffDirectoryTags(CStreamHolder* stream, uint64_t offset, bool bigEndian);
