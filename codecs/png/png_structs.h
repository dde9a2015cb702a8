// Owners of libpng's read and write structures: made with the module's error callbacks and an
// STPngErrorState as error pointer, destroyed on every way out.
#pragma once

#include <png.h>

#include "codecs/png/png_error_jump.h"

class CPngReadStructs {
public:
    // Both structures, or neither (bValid false).
    explicit CPngReadStructs(STPngErrorState* state);
    ~CPngReadStructs();
    CPngReadStructs(const CPngReadStructs&) = delete;
    CPngReadStructs& operator=(const CPngReadStructs&) = delete;

    bool bValid() const { return m_png != nullptr && m_info != nullptr; }
    png_structp pPng() const { return m_png; }
    png_infop pInfo() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

class CPngWriteStructs {
public:
    explicit CPngWriteStructs(STPngErrorState* state);
    ~CPngWriteStructs();
    CPngWriteStructs(const CPngWriteStructs&) = delete;
    CPngWriteStructs& operator=(const CPngWriteStructs&) = delete;

    bool bValid() const { return m_png != nullptr && m_info != nullptr; }
    png_structp pPng() const { return m_png; }
    png_infop pInfo() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};
