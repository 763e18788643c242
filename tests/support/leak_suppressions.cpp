// Leaks of system libraries that are theirs, not ours: fontconfig keeps a
// block of its configuration unreachable after parsing the system's font
// configuration, and Qt's platform plug-ins keep theirs for the process.
// The leak checker of the sanitizer build asks every test program for this
// list.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Core.so\n";
}
