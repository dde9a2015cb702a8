// CRunTextRelay: draws a run of another back-end through a context's own character output,
// handing it the run's text and caret positions.
#pragma once

#include <cstdint>

class CTextStyle;
class ITextRun;
class ITextRunTarget;
struct CDblPoint;

class CRunTextRelay {
public:
    CRunTextRelay(ITextRun* run, ITextRunTarget* target) : m_pRun(run), m_pTarget(target) {}

    // 1 when handed to the target, 0 without a run or a target.
    int32_t bDraw(const CTextStyle* style, const CDblPoint* origin);

private:
    ITextRun* m_pRun;
    ITextRunTarget* m_pTarget;
};
