// What module start-up and stop call in the subsystems built above the VM binding: font
// cache, GDI+ runtime, Msimg32, DirectX factories, Unicode components, SVG singletons and the
// image-animation captions. Declared here, where the module link sees them; each is defined by
// the subsystem that owns the object it builds or releases.
#pragma once

// Text and fonts: the process-wide font cache of 64 entries.
void ConstructFontCache();     // at load
void ClearFontCacheEntries();  // at the final stop: releases each entry's holder, zeroes it
void DestroyFontCache();       // at unload
// Text and fonts: forgets the cached "UnicodeManager" and "UnicodeRenderer" components.
void ForgetUnicodeComponents();

// Image library: shuts GDI+ down when the module started it.
void StopGdiplusOnce();
// Image animation: frees the shared caption text (unload).
void FreeAnimationCaptionText();

// Drawing engine: frees "Msimg32.dll" when it was loaded at run time.
void FreeMsimg32Library();
// Drawing engine: releases every object of the DirectX factory singleton.
void ReleaseAllDirectXFactories();

// SVG: the global colour-substitution map and the keyword tables, deleted when present.
void DeleteGlobalSvgColorSubstitution();
void DeleteSvgKeywordTables();
