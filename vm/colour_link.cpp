/*
 * Ties a pooled colour to its holder: the link registers itself as the colour's owner, and changes
 * come back through OnColourChanged to the sink.
 */
#include "vm/colour_link.h"

CZEPColourLink::CZEPColourLink(IZEPColourSink* sink)
    : m_pSink(sink), m_pColour(CZEPCouleur::pCreate()) {
    if (m_pColour != nullptr) m_pColour->SetOwnerLink(this);
}

CZEPColourLink::~CZEPColourLink() {
    if (m_pColour == nullptr) return;
    // Unlinked before the release, since other references may keep the colour alive after this
    // link.
    m_pColour->SetOwnerLink(nullptr);
    m_pColour->Release();
}

void CZEPColourLink::ResetColour() {
    if (m_pColour == nullptr) return;
    m_pColour->ResetValue();
    m_pColour->SetOwnerLink(this);
}

void CZEPColourLink::OnColourChanged(int32_t contextA, int32_t contextB, uint32_t colour,
                                     int32_t opacity) {
    if (m_pSink != nullptr) m_pSink->OnColourChanged(contextA, contextB, colour, opacity);
}
