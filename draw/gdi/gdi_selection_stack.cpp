/*
 * Stacks GDI selections by save depth. Each entry remembers the object it displaced, so entries
 * must be undone from the top down.
 */
#include "draw/gdi/gdi_selection_stack.h"

#include "platform/win32/gdi.h"

namespace {

bool bSelected(HGDIOBJ previous) {
    return previous != nullptr && previous != HGDI_ERROR;
}

}  // namespace

void CGdiSelectionStack::PopTop() {
    const Entry top = m_entries.back();
    m_entries.pop_back();
    SelectObject(top.hDc, top.hPrevious);
    if (top.hCreated != nullptr) DeleteObject(top.hCreated);
}

void CGdiSelectionStack::Select(HDC dc, HGDIOBJ created, int32_t depth) {
    // A second selection at the same depth replaces the first instead of piling up.
    if (!m_entries.empty() && m_entries.back().nTag == depth) PopTop();
    if (created == nullptr) return;
    HGDIOBJ previous = dc != nullptr ? SelectObject(dc, created) : nullptr;
    if (!bSelected(previous)) {
        DeleteObject(created);
        return;
    }
    m_entries.push_back(Entry{dc, created, previous, depth});
}

void CGdiSelectionStack::Clear(HDC dc, int32_t depth) {
    if (!m_entries.empty() && m_entries.back().nTag == depth) PopTop();
    if (m_entries.empty() || dc == nullptr) return;
    // The bottom entry displaced the object the DC had before any selection, so that one is
    // selected again. The null hCreated tells PopTop to delete nothing and makes hGetCurrent
    // return null.
    HGDIOBJ previous = SelectObject(dc, m_entries.front().hPrevious);
    if (bSelected(previous)) m_entries.push_back(Entry{dc, nullptr, previous, depth});
}

void CGdiSelectionStack::RestoreLevel(int32_t depth) {
    // Stops at the first entry with another tag, so deeper levels must be restored first.
    while (!m_entries.empty() && m_entries.back().nTag == depth)
        PopTop();
}

void CGdiSelectionStack::RestoreAll() {
    while (!m_entries.empty())
        PopTop();
}

HGDIOBJ CGdiSelectionStack::hGetCurrent() const {
    return m_entries.empty() ? nullptr : m_entries.back().hCreated;
}
