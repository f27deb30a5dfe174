// Preloaded into every test of the sanitizer build. The leak check runs at exit, and by then the GL driver
// has unloaded itself: the memory it still held shows up as leaked, allocated from "<unknown module>", and
// no suppression can name it. With every library kept loaded to the end, the leak check finds the driver's
// memory through the driver's own globals, and whatever the driver really leaks carries its library's
// name, which tests/lsan.supp matches.
extern "C" int dlclose(void*) {
    return 0;
}
