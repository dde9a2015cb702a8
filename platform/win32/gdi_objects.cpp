/*
 * Keeps GDI objects alive behind their handles. A handle is the object's own address, and a hash
 * table owns the objects: AddObject hands one over, FindObject looks it up and DestroyObject frees
 * it. Retain and Release count uses, and an object marked deletePending is freed when its last use
 * ends. Stock objects are made on first request and kept. The table does no locking itself;
 * GetStockObject takes GdiLock around its use.
 */
#include "platform/win32/gdi_objects.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#include "platform/win32/kernel.h"

namespace qx::gdi {

namespace {

// Handles to objects: open addressing with linear probing over the addresses. Every GDI call
// looks its handles up, so this is kept to a multiply, a shift and a probe or two.
class Table {
public:
    void Insert(std::unique_ptr<GdiObject> object) {
        // The table stays at most half full: 64 slots take 32 objects, and the 33rd doubles them.
        // The empty slots are what end the probe loops in Find, Erase and Place.
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        Place(std::move(object));
        ++m_count;
    }

    // The key is compared but never dereferenced, so a handle that is not in the table simply
    // yields null.
    GdiObject* Find(const void* key) const {
        if (m_slots.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            GdiObject* object = m_slots[i].get();
            if (object == nullptr || object == key) return object;
        }
    }

    // The object leaves the table before it is freed: its destructor may erase others.
    void Erase(const void* key) {
        if (m_slots.empty()) return;
        size_t hole = Home(key);
        while (m_slots[hole] != nullptr && m_slots[hole].get() != key)
            hole = (hole + 1) & m_mask;
        if (m_slots[hole] == nullptr) return;
        // The object is held here until the function returns, by which time the probe run is
        // closed up again and a nested Erase finds the table in order.
        std::unique_ptr<GdiObject> erased = std::move(m_slots[hole]);
        --m_count;
        // Later entries of the same probe run move back into the hole.
        for (size_t i = (hole + 1) & m_mask; m_slots[i] != nullptr; i = (i + 1) & m_mask) {
            const size_t home = Home(m_slots[i].get());
            // An entry stays if its home lies after the hole and no later than its own slot,
            // counted round the end of the table. With the hole at 5 and an entry at 7, home 6
            // stays and home 5 moves. With 64 slots, the hole at 62 and an entry at 1, home 63
            // stays. Leaving an entry whose home is at or before the hole would make Find stop
            // short of it.
            const bool between =
                hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
            if (between) continue;
            m_slots[hole] = std::move(m_slots[i]);
            hole = i;
        }
    }

private:
    // The slot comes from the top bits of the product, since the low bits of an address vary
    // little through alignment. For 64 slots the shift is 58, which leaves 6 bits, 0 to 63.
    size_t Home(const void* key) const {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15u) >> m_shift) & m_mask;
    }
    // Needs a free slot and leaves m_count alone, so Grow can use it to move entries that are
    // already counted.
    void Place(std::unique_ptr<GdiObject> object) {
        size_t i = Home(object.get());
        while (m_slots[i] != nullptr)
            i = (i + 1) & m_mask;
        m_slots[i] = std::move(object);
    }
    void Grow() {
        std::vector<std::unique_ptr<GdiObject>> old = std::move(m_slots);
        // The size stays a power of two, which both the mask and the shift rely on. Homes change
        // with the size, so entries are placed anew rather than copied across.
        const size_t size = std::max<size_t>(64, old.size() * 2);
        m_slots = std::vector<std::unique_ptr<GdiObject>>(size);
        m_mask = size - 1;
        m_shift = 64 - std::countr_zero(size);
        for (std::unique_ptr<GdiObject>& object : old) {
            if (object != nullptr) Place(std::move(object));
        }
    }

    std::vector<std::unique_ptr<GdiObject>> m_slots;
    size_t m_count = 0;
    size_t m_mask = 0;
    // A shift by 64 would be undefined, but Home is not reached in that state: Find and Erase
    // return on an empty table, and Insert grows it first.
    int m_shift = 64;
};

// Never destroyed: DCs and objects may be released from other libraries' exit-time code.
Table& TheTable() {
    alignas(Table) static unsigned char storage[sizeof(Table)];
    // Placement new into raw static storage registers no destructor to run at exit.
    static Table* table = ::new (storage) Table();
    return *table;
}

}  // namespace

std::recursive_mutex& GdiLock() {
    alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
    static std::recursive_mutex* mutex = ::new (storage) std::recursive_mutex();
    return *mutex;
}

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
    // The address is taken before the move, which leaves `object` empty.
    GdiObject* raw = object.get();
    TheTable().Insert(std::move(object));
    return static_cast<HGDIOBJ>(raw);
}

GdiObject* FindObject(HGDIOBJ handle) {
    if (handle == nullptr) return nullptr;
    return TheTable().Find(handle);
}

void DestroyObject(GdiObject* object) {
    TheTable().Erase(object);
}

HGDIOBJ HandleOf(const GdiObject* object) {
    return const_cast<GdiObject*>(object);
}

void Retain(GdiObject* object) {
    if (object != nullptr) ++object->references;
}

// The object may be gone on return, so the caller must not use it afterwards. A bitmap whose last
// use ends is also detached from its DC. Stock objects survive even at a count of zero.
void Release(GdiObject* object) {
    if (object == nullptr) return;
    if (--object->references <= 0 && object->kind == ObjectKind::Bitmap) {
        static_cast<BitmapObject*>(object)->selectedIn = nullptr;
    }
    if (object->references <= 0 && object->deletePending && !object->stock) {
        DestroyObject(object);
    }
}

namespace {

std::unique_ptr<GdiObject> MakeStockBrush(COLORREF colour, UINT style) {
    auto brush = std::make_unique<BrushObject>();
    brush->style = style;
    brush->colour = colour;
    return brush;
}

std::unique_ptr<GdiObject> MakeStockPen(COLORREF colour, DWORD style) {
    auto pen = std::make_unique<PenObject>();
    pen->style = style;
    pen->colour = colour;
    return pen;
}

// By the LOGFONT convention a positive height is that of the cell and a negative one that of the
// characters, as with the -11 of DEFAULT_GUI_FONT.
std::unique_ptr<GdiObject> MakeStockFont(int height, const char16_t* face, BYTE pitch) {
    auto font = std::make_unique<FontObject>();
    font->logFont.lfHeight = height;
    font->logFont.lfWeight = 400;
    font->logFont.lfPitchAndFamily = pitch;
    for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i)
        font->logFont.lfFaceName[i] = face[i];
    return font;
}

std::unique_ptr<GdiObject> MakeStock(int index) {
    switch (index) {
        case WHITE_BRUSH:
            return MakeStockBrush(RGB(255, 255, 255), BS_SOLID);
        case LTGRAY_BRUSH:
            return MakeStockBrush(RGB(192, 192, 192), BS_SOLID);
        case GRAY_BRUSH:
            return MakeStockBrush(RGB(128, 128, 128), BS_SOLID);
        case DKGRAY_BRUSH:
            return MakeStockBrush(RGB(64, 64, 64), BS_SOLID);
        case BLACK_BRUSH:
            return MakeStockBrush(RGB(0, 0, 0), BS_SOLID);
        case NULL_BRUSH:
            return MakeStockBrush(0, BS_NULL);
        case WHITE_PEN:
            return MakeStockPen(RGB(255, 255, 255), PS_SOLID);
        case BLACK_PEN:
            return MakeStockPen(RGB(0, 0, 0), PS_SOLID);
        case NULL_PEN:
            return MakeStockPen(0, PS_NULL);
        case OEM_FIXED_FONT:
            return MakeStockFont(12, u"Courier New", FIXED_PITCH | FF_MODERN);
        case ANSI_FIXED_FONT:
            return MakeStockFont(12, u"Courier New", FIXED_PITCH | FF_MODERN);
        case ANSI_VAR_FONT:
            return MakeStockFont(12, u"Arial", VARIABLE_PITCH | FF_SWISS);
        case SYSTEM_FONT:
            return MakeStockFont(16, u"Arial", VARIABLE_PITCH | FF_SWISS);
        case DEVICE_DEFAULT_FONT:
            return MakeStockFont(16, u"Arial", VARIABLE_PITCH | FF_SWISS);
        case SYSTEM_FIXED_FONT:
            return MakeStockFont(16, u"Courier New", FIXED_PITCH | FF_MODERN);
        case DEFAULT_GUI_FONT:
            return MakeStockFont(-11, u"Arial", VARIABLE_PITCH | FF_SWISS);
        case DEFAULT_PALETTE: {
            auto palette = std::make_unique<PaletteObject>();
            // The 20 static colours of the system palette.
            static const BYTE kStatic[20][3] = {
                {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
            for (const auto& c : kStatic)
                palette->entries.push_back(RGBQUAD{c[2], c[1], c[0], 0});
            return palette;
        }
        case DC_BRUSH: {
            auto brush = std::make_unique<BrushObject>();
            // Marks the brush as the one tied to the DC's own brush colour; white is the colour it
            // carries itself.
            brush->dcBrush = true;
            brush->colour = RGB(255, 255, 255);
            return brush;
        }
        case DC_PEN: {
            auto pen = std::make_unique<PenObject>();
            pen->dcPen = true;
            return pen;
        }
        default:
            return nullptr;
    }
}

}  // namespace

// Returns the same object for an index each time, and null for an index out of range or one
// MakeStock does not know. The cache is a plain array, so calls must not overlap.
GdiObject* Stock(int index) {
    static GdiObject* stock[DC_PEN + 1] = {};
    if (index < 0 || index > DC_PEN) return nullptr;
    if (stock[index] == nullptr) {
        std::unique_ptr<GdiObject> object = MakeStock(index);
        if (object == nullptr) return nullptr;
        // Set before the object gets a handle, so that Release can at no time free what the cache
        // points to.
        object->stock = true;
        stock[index] = static_cast<GdiObject*>(AddObject(std::move(object)));
    }
    return stock[index];
}

}  // namespace qx::gdi

QX_PLATFORM_API HGDIOBJ WINAPI GetStockObject(int index) {
    // Held across both the lookup and a possible first creation, so two threads cannot make the
    // same stock object twice.
    std::lock_guard lock(qx::gdi::GdiLock());
    qx::gdi::GdiObject* object = qx::gdi::Stock(index);
    return object == nullptr ? nullptr : qx::gdi::HandleOf(object);
}
