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

extern std::unique_ptr<CSvgColorSubstitution> gpSvgColorSubstitution;
extern std::unique_ptr<CSvgKeywordTables> gpSvgKeywordTables;
