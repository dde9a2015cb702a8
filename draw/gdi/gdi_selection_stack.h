// CGdiSelectionStack: the context's lasting selection of one kind (pen or brush) across saved
// device-context levels. A selection made at a saved level replaces one of the same level, but
// one made outside the level stays alive underneath: the saved device-context state still
// holds it, and restoring the level brings it back as the current selection. Each entry keeps
// the object it displaced; restoring an entry selects that object back and deletes its own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/gdi_types.h"

class CGdiSelectionStack {
public:
    CGdiSelectionStack() = default;
    ~CGdiSelectionStack() { RestoreAll(); }
    CGdiSelectionStack(const CGdiSelectionStack&) = delete;
    CGdiSelectionStack& operator=(const CGdiSelectionStack&) = delete;

    // Makes `created` (owned from now on) the selection of saved level `depth`. A null object
    // or device context selects nothing (and `created` is deleted).
    void Select(HDC dc, HGDIOBJ created, int32_t depth);
    // Undoes the selection at level `depth`; a selection of an outer level still in force is
    // covered by the object that preceded every selection, until the level is restored.
    void Clear(HDC dc, int32_t depth);
    // Undoes the selection made at level `depth`, as the level is restored.
    void RestoreLevel(int32_t depth);
    // Undoes every selection, newest first.
    void RestoreAll();

    // The object currently selected by the context, or null.
    HGDIOBJ hGetCurrent() const;

private:
    struct Entry {
        HDC hDc;
        HGDIOBJ hCreated;  // null: the level only covers an outer selection
        HGDIOBJ hPrevious;
        int32_t nTag;
    };
    void PopTop();

    std::vector<Entry> m_entries;
};
