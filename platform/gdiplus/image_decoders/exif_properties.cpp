/*
 * Converts between libexif's directory tree and a flat list of property items, in both directions.
 * Reading loads the block, lists the main, EXIF and GPS entries in that order, and slots in the
 * pointer items found by a second pass over the raw bytes. Writing sorts items into the same three
 * directories by id and serialises the tree in little-endian order. Both paths pass values through
 * SwapUnits, so items hold machine order and entries hold the block's order, and both drop types
 * that PropertyUnitSize does not know.
 */
#include "platform/gdiplus/image_decoders/exif_properties.h"

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdiplus/image_decoders/tiff_directory.h"

namespace qx::gdip {

namespace {

struct ExifDataFree {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataFree>;

// Turns each unit of a value between the file's order and this machine's.
void SwapUnits(uint8_t* value, size_t bytes, WORD type, ExifByteOrder order, bool toFile) {
    // The swap width is not always the unit size: an 8-byte rational is two separate 4-byte
    // numbers, so it is swapped as two words. Single-byte types get width 1 and skip the loop.
    const size_t word = PropertyUnitSize(type) == 2 ? 2 : PropertyUnitSize(type) >= 4 ? 4 : 1;
    for (size_t at = 0; word > 1 && at + word <= bytes; at += word) {
        if (word == 2) {
            uint16_t v;
            std::memcpy(&v, value + at, 2);
            // Both directions work in place. Towards the file, v is loaded in machine order and
            // stored in the given order; the other way, it is decoded from that order and stored
            // back natively. A tail shorter than one word stays unchanged.
            if (toFile) {
                exif_set_short(value + at, order, v);
            } else {
                v = exif_get_short(value + at, order);
                std::memcpy(value + at, &v, 2);
            }
        } else {
            uint32_t v;
            std::memcpy(&v, value + at, 4);
            if (toFile) {
                exif_set_long(value + at, order, v);
            } else {
                v = exif_get_long(value + at, order);
                std::memcpy(value + at, &v, 4);
            }
        }
    }
}

constexpr PROPID kExifPointer = PropertyTagExifIFD;
constexpr PROPID kGpsPointer = PropertyTagGpsIFD;
constexpr PROPID kInteropPointer = 0xA005;
constexpr WORD kTypeLong = 4;
constexpr uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

bool PointerTag(PROPID id) {
    return id == kExifPointer || id == kGpsPointer || id == kInteropPointer;
}

void AddPointer(PROPID id, uint32_t value, std::vector<PropertyData>& items) {
    // A zero offset means the directory is absent, so no item is listed for it.
    if (value == 0) return;
    PropertyData item;
    item.id = id;
    item.type = kTypeLong;
    item.value.resize(sizeof value);
    std::memcpy(item.value.data(), &value, sizeof value);
    items.push_back(std::move(item));
}

void ReadDirectory(const ExifContent* content, ExifByteOrder order,
                   std::vector<PropertyData>& items) {
    if (content == nullptr) return;
    for (unsigned int i = 0; i < content->count; ++i) {
        const ExifEntry* e = content->entries[i];
        // Pointer entries are left to AddPointer; taking them here as well could list them twice.
        if (e == nullptr || PointerTag(e->tag)) continue;
        const WORD type = static_cast<WORD>(e->format);
        const size_t unit = PropertyUnitSize(type);
        if (unit == 0 || e->data == nullptr) continue;
        // The smaller of the stored size and the size implied by the count, so the copy never
        // reads beyond the entry's data.
        const size_t bytes = std::min<size_t>(e->size, size_t{e->components} * unit);
        PropertyData item;
        item.id = e->tag;
        item.type = type;
        item.value.assign(e->data, e->data + bytes);
        SwapUnits(item.value.data(), bytes, type, order, false);
        items.push_back(std::move(item));
    }
}

}  // namespace

// The numbers are TIFF field types. The float types 11 and 12 fall to the default, so values of
// those types are neither read nor written.
size_t PropertyUnitSize(WORD type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
            return 4;
        case 5:
        case 10:
            return 8;
        default:
            return 0;
    }
}

void ReadExifProperties(const std::vector<uint8_t>& block, std::vector<PropertyData>& items) {
    ExifDataPtr data(exif_data_new());
    if (!data) return;
    // Read the file as it stands: no tags dropped, none added or "fixed".
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block.data(), static_cast<unsigned int>(block.size()));
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    // libexif follows the directory pointers without keeping them: they are read from the
    // bytes so that they are listed as the file holds them.
    const size_t start = block.size() >= sizeof kExifHeader &&
                                 std::memcmp(block.data(), kExifHeader, sizeof kExifHeader) == 0
                             ? sizeof kExifHeader
                             : 0;
    // TIFF offsets count from the TIFF header, not from the "Exif" prefix, so the reader must
    // start after the six prefix bytes when they are present.
    const CTiffDirectoryReader pointers(block.data() + start, block.size() - start);
    const uint32_t main = pointers.nFirstDirectory();
    const uint32_t exif = pointers.nPointer(main, kExifPointer);
    // Each directory's pointers come after its items.
    ReadDirectory(data->ifd[EXIF_IFD_0], order, items);
    AddPointer(kExifPointer, exif, items);
    AddPointer(kGpsPointer, pointers.nPointer(main, kGpsPointer), items);
    ReadDirectory(data->ifd[EXIF_IFD_EXIF], order, items);
    // This pointer is looked up in the EXIF directory, whereas the other two come from the main
    // one.
    AddPointer(kInteropPointer, pointers.nPointer(exif, kInteropPointer), items);
    ReadDirectory(data->ifd[EXIF_IFD_GPS], order, items);
}

std::vector<uint8_t> BuildExifBlock(const std::vector<PropertyData>& items) {
    ExifDataPtr data(exif_data_new());
    if (!data) return {};
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    bool any = false;
    for (const PropertyData& item : items) {
        const size_t unit = PropertyUnitSize(item.type);
        // Pointers are left out because their old offsets would mean nothing in a newly laid out
        // block.
        if (unit == 0 || PointerTag(item.id) || (item.id >= 0x5000 && item.id < 0x6000)) continue;
        // A partial unit is refused, since the component count below is an exact division.
        if (item.value.empty() || item.value.size() % unit != 0) continue;
        // The id alone picks the directory: 0x0002 goes to GPS, 0x9003 to EXIF and 0x010F to the
        // main one.
        const ExifIfd ifd = item.id < 0x100                         ? EXIF_IFD_GPS
                            : item.id >= 0x829A && item.id < 0xC000 ? EXIF_IFD_EXIF
                                                                    : EXIF_IFD_0;
        ExifEntry* e = exif_entry_new();
        if (e == nullptr) return {};
        // The entry takes over this buffer and libexif releases it with free, so it must come from
        // malloc, not new. Until it is attached, the failure path has only the entry to release.
        auto* value = static_cast<uint8_t*>(std::malloc(item.value.size()));
        if (value == nullptr) {
            exif_entry_unref(e);
            return {};
        }
        std::memcpy(value, item.value.data(), item.value.size());
        SwapUnits(value, item.value.size(), item.type, EXIF_BYTE_ORDER_INTEL, true);
        e->tag = static_cast<ExifTag>(item.id);
        e->format = static_cast<ExifFormat>(item.type);
        e->components = item.value.size() / unit;
        e->data = value;
        e->size = static_cast<unsigned int>(item.value.size());
        exif_content_add_entry(data->ifd[ifd], e);
        // The directory took its own reference when the entry was added. This drops the local one,
        // leaving the tree as sole owner.
        exif_entry_unref(e);
        any = true;
    }
    if (!any) return {};
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    // libexif allocates the output with malloc and hands it over, so it is copied into the vector
    // and then freed. On failure the pointer stays null.
    exif_data_save_data(data.get(), &bytes, &size);
    if (bytes == nullptr) return {};
    std::vector<uint8_t> block(bytes, bytes + size);
    std::free(bytes);
    return block;
}

}  // namespace qx::gdip
