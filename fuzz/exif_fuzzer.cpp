// The EXIF reader and editor on an arbitrary TIFF structure: every tag the structure names,
// the tag list, the thumbnail, then edits (which must refuse unsound structures) read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codecs/jpeg/jpeg_markers.h"
#include "codecs/jpeg_codec.h"
#include "image/metadata/exif_structure.h"
#include "image/metadata/metadata_segment.h"
#include "vm/vm_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A JPEG segment's 16-bit length counts its own two bytes, which leaves 65533 for the payload,
    // and the Exif header below takes six of those.
    if (size > 65533 - 6) return 0;
    std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), data, data + size);
    CCodecJpeg* image = new CCodecJpeg(nullptr);
    if (bAddExifSegment(*image, payload.data(), static_cast<uint32_t>(payload.size()))) {
        image->pGetTagList();
        const CExifSegment* exif = image->pGetMetadataSegments()->pFindExif();
        const CExifView view(exif->pBytes(), exif->nBytes(), exif->bIsBigEndian());
        for (const uint32_t ifd : view.Chain(exif->nGetIfd0(), nullptr)) {
            // Starting at 0 skips the entry loop when bIfdCount fails without setting a count.
            uint16_t count = 0;
            view.bIfdCount(ifd, &count);
            // A 16-bit count can claim 65535 entries, so 64 bounds the work per directory.
            for (uint32_t i = 0; i < count && i < 64; ++i) {
                STExifEntry entry;
                if (!view.bEntry(ifd, i, &entry)) break;
                CVMValue value;
                image->bGetTag(entry.nTag, &value);
            }
        }
        CVMValue thumbnail;
        // One past the largest 16-bit tag, so it cannot clash with a tag number stored in the
        // structure.
        image->bGetTag(0x10000, &thumbnail);
        CVMValue text;
        // Thirty characters cannot fit the four-byte value field of an entry, so an accepted edit
        // has to store them elsewhere in the structure.
        text.SetHeapUnicode(u"a value longer than four bytes");
        image->bSetTag(271, &text, nullptr);
        image->bSetTag(305, &text, nullptr);
        image->bSetTag(0x9003, &text, nullptr);
        image->bSetTag(3, &text, nullptr);
        const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xD9};
        image->bSetExifThumbnail(jpeg, sizeof(jpeg));
        // The edits' results are ignored because a refusal is allowed; these reads run over
        // whatever the edits left.
        CVMValue back;
        image->bGetTag(271, &back);
        image->pGetTagList();
    }
    image->Release();
    return 0;
}
