// fontconfig keeps a block of its configuration unreachable after parsing
// the system's font configuration; that is fontconfig's, not ours. The leak
// checker of the sanitizer build asks the program for this list.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
