/*
 * Copies a run's text, caret positions, height and scale into a record on the stack and passes it,
 * with the run's font and the style's brush, to the target's DrawRunText.
 */
#include "draw/run_text_relay.h"

#include <vector>

#include "draw/model/text_style.h"
#include "draw/text_run.h"
#include "draw/text_run_target.h"
#include "foundation/xstring.h"

int32_t CRunTextRelay::bDraw(const CTextStyle* style, const CDblPoint* origin) {
    if (!m_pRun || !m_pTarget) return 0;
    CXString text;
    m_pRun->GetText(text);
    // The target reads as many characters as carets: never more than the text holds.
    int32_t count = m_pRun->nGetLength();
    if (count > text.nGetLength()) count = text.nGetLength();
    std::vector<double> carets(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        carets[static_cast<size_t>(i)] = m_pRun->CharToX(i);
    double size[2] = {0.0, 0.0};
    m_pRun->GetSize(size);
    // The record points into the local text and carets, so its pointers hold only until this
    // method returns.
    STRunText record;
    record.pText = text.pGetText();
    record.pCaretX = carets.data();
    record.dHeight = size[1];
    record.nCount = count;
    record.dScale = m_pRun->GetScale();
    m_pTarget->DrawRunText(m_pRun->pGetFont(), style ? &style->brush : nullptr, origin, &record);
    return 1;
}
