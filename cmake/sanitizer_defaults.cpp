// Linked into every program of a sanitizer build, so that the programs run as they are (from any
// directory, without settings in the environment) report only leaks of our own.
extern "C" const char* __lsan_default_suppressions() {
    // The Mesa offscreen driver keeps the framebuffers that OSMesaMakeCurrent makes (it never frees
    // its list), and the D-Bus client library that Qt loads keeps its connection data to the end.
    return "leak:libOSMesa.so\n"
           "leak:libdbus-1.so\n";
}

// The list of suppressions used would follow every run on standard error; only real leaks are news.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
