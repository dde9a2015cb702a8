// ITextRun: one measured, drawable piece of text in one font without line breaks. Contexts
// make runs (pCreateTextRun) and draw them; the text layout is built from them. Runs are
// reached by slot from other modules, so the operations keep their order.
#pragma once

#include <cstdint>

#include "draw/destructible.h"

class CDrawFont;
class CTextRunDWrite;
class CTextRunGdiPlus;
class CTextRunUniscribe;
class CXString;

class ITextRun {
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual void DeleteThis() = 0;
    virtual void GetSize(double out[2]) = 0;
    // x of the character's leading edge from the run's start.
    virtual double CharToX(int32_t index) = 0;
    // The character under x; *trailing = 1 in its right half.
    virtual int32_t nXToChar(double x, int32_t* trailing) = 0;
    // The string analysis of a run analysed as a whole string, else null.
    virtual void* pGetStringAnalysis() = 0;
    virtual CDrawFont* pGetFont() = 0;  // no reference added
    virtual int32_t nGetLength() = 0;
    virtual void GetText(CXString& out) = 0;
    virtual double GetScale() = 0;
    virtual CTextRunDWrite* pAsDWriteRun() = 0;
    virtual CTextRunGdiPlus* pAsGdiPlusRun() = 0;
    virtual CTextRunUniscribe* pAsUniscribeRun() = 0;

protected:
    ~ITextRun() = default;
};
