// The effects tests' pictures over plain buffers, and their effects objects.
#pragma once

#include "draw/bitmap_effects.h"
#include "support/test_picture.h"

// Effects objects released at the end of a scope.
struct EffectsRelease {
    void operator()(CBitmapEffects* effects) const {
        if (effects != nullptr) effects->Release();
    }
};
