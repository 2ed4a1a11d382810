// Linked into every executable of the sanitizer build only, so the options
// hold however a program is started (the tests run velm-cmd with an empty
// environment).
extern "C" {

char const* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }

char const* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// glibc keeps the locale data it loads for setlocale() and newlocale() for
// the life of the process (38 bytes); that memory is the C library's, not a
// leak of ours. Its stack is often cut short at the composite locale name
// that setlocale() builds, hence the third entry.
char const* __lsan_default_suppressions()
{
    return "leak:_nl_load_locale_from_archive\nleak:_nl_find_locale\nleak:__argz_add_sep\n";
}
}
