// A library for the loader tests to load: one exported function with a known result.
extern "C" __attribute__((visibility("default"))) int TessomaOsProbe() { return 4242; }
