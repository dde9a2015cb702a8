// What runs when the module's library is loaded and unloaded.
#pragma once

// The module's load-time initialisation, in order: component descriptor chain, language code
// from the version marker, module critical section, unload clean-ups, type pools, font cache.
// Runs once per load; a second call does nothing.
void ModuleLoad();
// Runs the clean-ups registered at load, in reverse order.
void ModuleUnload();
