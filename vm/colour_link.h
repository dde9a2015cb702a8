// CZEPColourLink: how a Fond or a Trait hears its colour. The link owns a Couleur of its own
// and stands as that colour's owner link; every change of the colour reaches the holder's
// colour-change sink.
#pragma once

#include <cstdint>

#include "vm/couleur_type.h"

// What a holder of a colour link hears: the colour's notification.
class IZEPColourSink {
public:
    virtual void OnColourChanged(int32_t contextA, int32_t contextB, uint32_t colour,
                                 int32_t opacity) = 0;

protected:
    ~IZEPColourSink() = default;
};

// A holder's sink: forwards to the holder's OnColourChange().
template <class Holder>
class TColourSink final : public IZEPColourSink {
public:
    explicit TColourSink(Holder* holder) : m_pHolder(holder) {}
    void OnColourChanged(int32_t, int32_t, uint32_t, int32_t) override {
        m_pHolder->OnColourChange();
    }

private:
    Holder* m_pHolder;
};

class CZEPColourLink final : public IZEPColourOwner {
public:
    // Takes a new colour from the pool and becomes its owner link; bHasColour() is false
    // when there was no memory.
    explicit CZEPColourLink(IZEPColourSink* sink);
    // Clears the colour's owner link and releases the colour.
    ~CZEPColourLink();
    CZEPColourLink(const CZEPColourLink&) = delete;
    CZEPColourLink& operator=(const CZEPColourLink&) = delete;

    bool bHasColour() const { return m_pColour != nullptr; }
    CZEPCouleur* pGetColour() const { return m_pColour; }
    // The colour back to opaque black, linked to this link again.
    void ResetColour();

    // The link is part of its holder: references on it are not counted.
    void AddRef() override {}
    void Release() override {}
    void OnColourChanged(int32_t contextA, int32_t contextB, uint32_t colour,
                         int32_t opacity) override;

private:
    IZEPColourSink* m_pSink;
    CZEPCouleur* m_pColour;
};
