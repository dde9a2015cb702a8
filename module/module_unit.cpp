// The shared module is the module's static libraries linked whole (see CMakeLists.txt); its
// exports are chosen by exports.map. This unit only gives the target a source of its own.
