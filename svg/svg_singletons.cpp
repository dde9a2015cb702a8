/*
 * Holds the two module-wide pointers and deletes their objects, clearing each pointer first so
 * that a repeated call does nothing.
 */
#include "svg/svg_singletons.h"

#include <utility>

CSvgColorSubstitution* gpSvgColorSubstitution = nullptr;
CSvgKeywordTables* gpSvgKeywordTables = nullptr;

void DeleteGlobalSvgColorSubstitution() {
    std::unique_ptr<CSvgColorSubstitution> owned(std::exchange(gpSvgColorSubstitution, nullptr));
}

void DeleteSvgKeywordTables() {
    std::unique_ptr<CSvgKeywordTables> owned(std::exchange(gpSvgKeywordTables, nullptr));
}
