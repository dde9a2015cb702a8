// The SVG subsystem's module-wide objects: the global colour-substitution map and the keyword
// tables. Both are made on first use and deleted at module stop and at unload.
#pragma once

#include <memory>

class CSvgColorSubstitution {
public:
    virtual ~CSvgColorSubstitution() = default;
};

class CSvgKeywordTables {
public:
    virtual ~CSvgKeywordTables() = default;
};

// Plain pointers, so that no static destructor runs before the unload clean-ups that delete
// them (a destroyed owner would be deleted again). Set with the makers' objects, deleted by
// the functions below.
extern CSvgColorSubstitution* gpSvgColorSubstitution;
extern CSvgKeywordTables* gpSvgKeywordTables;

// Delete the colour-substitution map and the keyword tables when present (module stop, unload).
void DeleteGlobalSvgColorSubstitution();
void DeleteSvgKeywordTables();
