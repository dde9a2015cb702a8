// The process-wide DirectX factory singleton: Direct2D, DirectWrite, WIC and Direct3D objects
// made once and shared by every Direct2D surface and context.
#pragma once

class CDirectXFactories {
public:
    // Releases every object the singleton holds; the next use makes them again.
    static void ReleaseAll();
};

// Releases every object of the singleton (final module stop).
void ReleaseAllDirectXFactories();
