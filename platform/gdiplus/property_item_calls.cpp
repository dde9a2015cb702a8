// Property items: the tagged values a file carries (EXIF, GIF delays), read and set.
#include <cstring>
#include <new>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/image_decoders/exif_properties.h"

using namespace qx::gdip;

namespace {

// Returns the first item with this id, or null. The pointer goes into the image's own vector, so
// it must not be kept past a call that adds or removes items.
const PropertyData* Find(const BitmapImpl& b, PROPID id) {
    for (const PropertyData& p : b.properties) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

// Counts value bytes alone. Callers add one PropertyItem header per entry to get a buffer size.
size_t ValueBytes(const std::vector<PropertyData>& items) {
    size_t total = 0;
    for (const PropertyData& p : items)
        total += p.value.size();
    return total;
}

}  // namespace

QX_GDIP GdipGetPropertyCount(GpImage* image, UINT* count) {
    if (image == nullptr || count == nullptr) return InvalidParameter;
    *count = static_cast<UINT>(Impl(image)->properties.size());
    return Ok;
}

QX_GDIP GdipGetPropertyIdList(GpImage* image, UINT count, PROPID* list) {
    if (image == nullptr || list == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(image);
    // The count must match exactly, so callers take it from GdipGetPropertyCount first and must
    // not change the items in between.
    if (count != b.properties.size()) return InvalidParameter;
    for (size_t i = 0; i < b.properties.size(); ++i)
        list[i] = b.properties[i].id;
    return Ok;
}

// Gives the exact size GdipGetPropertyItem demands: one header plus the value bytes behind it.
QX_GDIP GdipGetPropertyItemSize(GpImage* image, PROPID id, UINT* size) {
    if (image == nullptr || size == nullptr) return InvalidParameter;
    const PropertyData* p = Find(*Impl(image), id);
    if (p == nullptr) return PropertyNotFound;
    *size = static_cast<UINT>(sizeof(PropertyItem) + p->value.size());
    return Ok;
}

QX_GDIP GdipGetPropertyItem(GpImage* image, PROPID id, UINT size, PropertyItem* item) {
    if (image == nullptr || item == nullptr) return InvalidParameter;
    const PropertyData* p = Find(*Impl(image), id);
    if (p == nullptr) return PropertyNotFound;
    // A larger buffer is refused as well as a smaller one.
    if (size != sizeof(PropertyItem) + p->value.size()) return InvalidParameter;
    // The value goes straight after the header in the caller's buffer, and item->value points
    // there. Moving the buffer to another address would leave that pointer aimed at the old place.
    auto* value = reinterpret_cast<uint8_t*>(item + 1);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!p->value.empty()) std::memcpy(value, p->value.data(), p->value.size());
    item->id = p->id;
    item->length = static_cast<ULONG>(p->value.size());
    item->type = p->type;
    item->value = value;
    return Ok;
}

// Both results must be handed unchanged to GdipGetAllPropertyItems, which works out the same sum
// again and compares.
QX_GDIP GdipGetPropertySize(GpImage* image, UINT* totalSize, UINT* count) {
    if (image == nullptr || totalSize == nullptr || count == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(image);
    *count = static_cast<UINT>(b.properties.size());
    *totalSize =
        static_cast<UINT>(b.properties.size() * sizeof(PropertyItem) + ValueBytes(b.properties));
    return Ok;
}

QX_GDIP GdipGetAllPropertyItems(GpImage* image, UINT totalSize, UINT count, PropertyItem* items) {
    if (image == nullptr || items == nullptr) return InvalidParameter;
    const BitmapImpl& b = *Impl(image);
    const size_t need = b.properties.size() * sizeof(PropertyItem) + ValueBytes(b.properties);
    if (count != b.properties.size() || totalSize != need) return InvalidParameter;
    // The buffer holds all the headers first, then the values back to back with no padding. With
    // values of 3 and 2 bytes, the second starts 3 bytes after the first.
    auto* value = reinterpret_cast<uint8_t*>(items + count);
    for (size_t i = 0; i < b.properties.size(); ++i) {
        const PropertyData& p = b.properties[i];
        if (!p.value.empty()) std::memcpy(value, p.value.data(), p.value.size());
        items[i] = PropertyItem{p.id, static_cast<ULONG>(p.value.size()), p.type, value};
        value += p.value.size();
    }
    return Ok;
}

// Stores a copy of the caller's item. An item with the same id is replaced where it stands, so the
// order of the list is kept, and a new id goes to the end.
QX_GDIP GdipSetPropertyItem(GpImage* image, const PropertyItem* item) {
    if (image == nullptr || item == nullptr) return InvalidParameter;
    // Unknown types are turned away before PropertyUnitSize is used as a divisor below.
    switch (item->type) {
        case PropertyTagTypeByte:
        case PropertyTagTypeASCII:
        case PropertyTagTypeShort:
        case PropertyTagTypeLong:
        case PropertyTagTypeRational:
        case PropertyTagTypeUndefined:
        case PropertyTagTypeSLONG:
        case PropertyTagTypeSRational:
            break;
        default:
            return PropertyNotSupported;
    }
    // A value must be whole units of its type.
    if (item->length > 0 && item->value == nullptr) return InvalidParameter;
    // A Short is 2 bytes, so a Short value of 5 bytes is refused. Length 0 passes for every type
    // and stores an empty value.
    if (item->length % PropertyUnitSize(item->type) != 0) return InvalidParameter;
    PropertyData data;
    data.id = item->id;
    data.type = item->type;
    BitmapImpl& b = *Impl(image);
    // The bytes are copied into `data` before the list is touched, so running out of memory in
    // that copy leaves the old item in place. The exception is turned into a status so that it
    // does not leave the flat call.
    try {
        const auto* v = static_cast<const uint8_t*>(item->value);
        data.value.assign(v, v + item->length);
        for (PropertyData& p : b.properties) {
            if (p.id == item->id) {
                p = std::move(data);
                return Ok;
            }
        }
        b.properties.push_back(std::move(data));
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

// Removes the first item with this id and keeps the rest in order. Pointers into the list from
// Find are no longer valid afterwards.
QX_GDIP GdipRemovePropertyItem(GpImage* image, PROPID id) {
    if (image == nullptr) return InvalidParameter;
    auto& items = Impl(image)->properties;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->id == id) {
            items.erase(it);
            return Ok;
        }
    }
    return PropertyNotFound;
}
