#include "svg/svg_singletons.h"

#include "vm/neighbour_services.h"

std::unique_ptr<CSvgColorSubstitution> gpSvgColorSubstitution;
std::unique_ptr<CSvgKeywordTables> gpSvgKeywordTables;

void DeleteGlobalSvgColorSubstitution() {
    gpSvgColorSubstitution.reset();
}

void DeleteSvgKeywordTables() {
    gpSvgKeywordTables.reset();
}
