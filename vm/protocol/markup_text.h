// The runtime's "ParseurFactory" component (asked of the VM's services with 2 and 5): it
// parses marked-up 8-bit text into a document, which lays itself out and draws with a
// renderer bound to a drawing context.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"
#include "vm/protocol/vm_services.h"

class IDrawContext;

inline constexpr int32_t kMarkupFactoryProxy = 2;
inline constexpr int32_t kMarkupFactoryComposante = 5;
inline constexpr WCHAR kMarkupFactoryName[] = u"ParseurFactory";

class IMarkupRenderer {
public:
    virtual void Release() = 0;

protected:
    ~IMarkupRenderer() = default;
};

class IMarkupDocument {
public:
    virtual void Release() = 0;
    // Lays the document out within the extent {right, bottom}.
    virtual void Layout(IMarkupRenderer* renderer, const POINT* extent) = 0;
    virtual void Draw(IMarkupRenderer* renderer, const RECT* box) = 0;

protected:
    ~IMarkupDocument() = default;
};

class IMarkupFactoryProxy : public IComposanteProxy {
public:
    // Slot 7: the document of an 8-bit text in the VM's code page, or null.
    virtual IMarkupDocument* pParse(const char* text, int32_t start, int32_t length) = 0;
    // Slot 8: a renderer drawing on the context, or null.
    virtual IMarkupRenderer* pCreateRenderer(IDrawContext* context) = 0;

protected:
    ~IMarkupFactoryProxy() = default;
};
