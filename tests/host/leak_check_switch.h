// LeakSanitizer (GCC 12) can crash in its own thread-local-storage walk at exit, after the test
// itself has passed ("Tracer caught signal 11"), depending on the process's memory layout. A
// test that meets it turns the exit-time leak check off for its own process (ctest runs each
// test in a process of its own); every other test keeps it.
#pragma once

void SkipExitLeakCheckInThisProcess();
