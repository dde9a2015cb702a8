// Counting references on objects the module hands to its image controls, seen only through
// their leading slots: the host knows the module's drawing contexts and drawing attributes by
// name alone. The views below repeat those slots' order (contexts: AddRef, Release; attributes:
// deleting destructor, kind, AddRef, Release). Null is ignored.
#pragma once

class IDrawAttributes;
class IDrawContext;

namespace qxhost {

void AddRefContext(IDrawContext* context);
void ReleaseContext(IDrawContext* context);
void AddRefAttributes(IDrawAttributes* attributes);
void ReleaseAttributes(IDrawAttributes* attributes);

}  // namespace qxhost
