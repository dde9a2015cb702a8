// The process-wide holder of two cached runtime components used by text layout.
#pragma once

class IComposanteProxy;

struct CUnicodeManagerLink {
    IComposanteProxy* pUnicodeManager;   // "UnicodeManager": script of a character
    IComposanteProxy* pUnicodeRenderer;  // "UnicodeRenderer": right-to-left reordering

    // The holder, made on first use.
    static CUnicodeManagerLink& Instance();

    // The cached component, asked of the VM's services on first use (again after a failed
    // request); null without services or component. Safe on any thread.
    static IComposanteProxy* pGetUnicodeManager();
    static IComposanteProxy* pGetUnicodeRenderer();
};

// Forgets the cached "UnicodeManager" and "UnicodeRenderer" components (final module stop).
void ForgetUnicodeComponents();
