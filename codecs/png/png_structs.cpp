/*
 * Creates libpng's structures in pairs and frees them with the owning object. The error state is
 * handed over as a bare pointer, so it must outlive the owner; declaring it first ensures that.
 */
#include "codecs/png/png_structs.h"

// The version text is the header's: libpng refuses a structure made for another release.
CPngReadStructs::CPngReadStructs(STPngErrorState* state) {
    m_png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, state, PngErrorJump, PngWarningIgnore,
                                     nullptr, nullptr, nullptr);
    if (m_png == nullptr) return;
    m_info = png_create_info_struct(m_png);
    // The destroy call also nulls m_png, so bValid answers false and the destructor has nothing
    // left to free.
    if (m_info == nullptr) png_destroy_read_struct(&m_png, nullptr, nullptr);
}

CPngReadStructs::~CPngReadStructs() {
    if (m_png != nullptr) png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

CPngWriteStructs::CPngWriteStructs(STPngErrorState* state) {
    m_png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, state, PngErrorJump, PngWarningIgnore,
                                      nullptr, nullptr, nullptr);
    if (m_png == nullptr) return;
    m_info = png_create_info_struct(m_png);
    if (m_info == nullptr) png_destroy_write_struct(&m_png, nullptr);
}

CPngWriteStructs::~CPngWriteStructs() {
    if (m_png != nullptr) png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
}
