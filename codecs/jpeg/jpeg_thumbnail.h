// The EXIF thumbnail the JPEG writer makes from the picture it saves: at most 160 x 160 pixels
// keeping the aspect ratio, coded at quality 80 and stored in the image's EXIF (made when
// missing). Optional: any failure, or an EXIF that would no longer fit one APP1 segment, leaves
// the segments as they were.
#pragma once

#include <cstdint>

class CImage;
class CImageLibrary;
struct STPackedDibLayout;

// The box a picture of that size is drawn into.
void ExifThumbnailBox(int32_t width, int32_t height, int32_t* boxWidth, int32_t* boxHeight);

void MakeExifThumbnail(CImageLibrary* library, CImage* image, const uint8_t* dib,
                       const STPackedDibLayout& layout);
