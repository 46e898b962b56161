// Leaks that LeakSanitizer must not count against the program, in a
// sanitizer build only: the runtime asks the program for them at start-up,
// so every run of the station gets them, from ./test, an e2e test started
// by hand or a shell, without any setting.
//
// libdbus: SDL_Init(SDL_INIT_VIDEO) on X11 connects to the session bus.
// With no bus named in the environment, libdbus asks the X display to
// launch one (autolaunch); when that fails (no dbus-launch, as on a bare
// virtual display) it keeps the 1 kB buffer it read the child's answer
// into. SDL 2.26 offers no way to keep D-Bus off and does not call
// dbus_shutdown(), so the buffer outlives the exit and every window
// station on a serial or network line ended with a leak report instead of
// its own status. A station with the computer as its peer reaps children
// itself (SA_NOCLDWAIT), which takes libdbus down another path that keeps
// nothing. The program never calls libdbus itself.

#if defined(__SANITIZE_ADDRESS__)
#define SALVO_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define SALVO_LEAKS_CHECKED 1
#endif
#endif

#ifdef SALVO_LEAKS_CHECKED
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

// Standard error stays the station's own: without this, every window
// station would end it with a table of the suppressions used. LSAN_OPTIONS
// still has the last word.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
