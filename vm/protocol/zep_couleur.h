// IZEPCouleur: the own interface of a Couleur value, and IZEPColourOwner, the owner link
// through which a colour that belongs to something else (an image pixel, a background, a
// line) tells its owner every change. Getters and setters that back properties take the
// property context and the error object first and do not use them.
#pragma once

#include <cstdint>

#include "vm/protocol/zep_type_interface.h"

class CZEPCouleur;

class IZEPColourOwner {
public:
    virtual void Reserved0() {}  // the owner's own destructor; never called through the link
    virtual void AddRef() = 0;   // 1
    virtual void Release() = 0;  // 2
    // 3: the colour changed (its owner contexts, its new colour and opacity).
    virtual void OnColourChanged(int32_t contextA, int32_t contextB, uint32_t colour,
                                 int32_t opacity) = 0;

protected:
    ~IZEPColourOwner() = default;
};

// Setters store their value cut to its byte and notify the owner link.
class IZEPCouleur : public IZEPTypeInterface {
public:
    virtual int32_t nGetVersion() = 0;                                                     // 7: 2
    virtual int32_t nGetRed(STPropertyContext* context, CXError* error) = 0;               // 8
    virtual void SetRed(STPropertyContext* context, CXError* error, int32_t red) = 0;      // 9
    virtual int32_t nGetGreen(STPropertyContext* context, CXError* error) = 0;             // 10
    virtual void SetGreen(STPropertyContext* context, CXError* error, int32_t green) = 0;  // 11
    virtual int32_t nGetBlue(STPropertyContext* context, CXError* error) = 0;              // 12
    virtual void SetBlue(STPropertyContext* context, CXError* error, int32_t blue) = 0;    // 13
    // 14 to 19: the bytes of the packed HSL form (hue 0-7, saturation 8-15, lightness 16-23).
    virtual int32_t nGetHue(STPropertyContext* context, CXError* error) = 0;
    virtual void SetHue(STPropertyContext* context, CXError* error, int32_t hue) = 0;
    virtual int32_t nGetSaturation(STPropertyContext* context, CXError* error) = 0;
    virtual void SetSaturation(STPropertyContext* context, CXError* error, int32_t saturation) = 0;
    virtual int32_t nGetLightness(STPropertyContext* context, CXError* error) = 0;
    virtual void SetLightness(STPropertyContext* context, CXError* error, int32_t lightness) = 0;
    virtual int32_t nGetAlpha(STPropertyContext* context, CXError* error) = 0;               // 20
    virtual void SetAlpha(STPropertyContext* context, CXError* error, int32_t opacity) = 0;  // 21
    // 22: the colour word 0x00BBGGRR.
    virtual int32_t nGetColour(STPropertyContext* context, CXError* error) = 0;
    // 23: system colours are resolved to their RGB; the opacity becomes 255.
    virtual void SetColour(STPropertyContext* context, CXError* error, int32_t colour) = 0;
    // 24: the new link gets a reference, the old one is released.
    virtual void SetOwnerLink(IZEPColourOwner* link) = 0;
    // 25: both stored as given.
    virtual void Set(STPropertyContext* context, CXError* error, uint32_t colour,
                     int32_t opacity) = 0;
    virtual void Get(STPropertyContext* context, CXError* error, uint32_t* colour,
                     int32_t* opacity) = 0;  // 26

protected:
    ~IZEPCouleur() = default;
};
