// In the sanitizer build, libraries opened at run time stay mapped until the
// process ends. SDL, Mesa and the sound libraries close the drivers they
// opened when they shut down; what such a driver keeps for the process (and
// frees never) then lies in code that is gone at exit, so the leak checker
// can neither name where it was allocated nor tell that the driver's own
// variables still hold it: the report shows frames of no module, and no
// suppression can match them. With the library left in place, its variables
// are scanned as every other library's and its frames carry its name.
//
// Only this build defines it; the program's own calls never close a library.
#ifdef TARMO_SANITIZE

extern "C" int dlclose(void *) {
  return 0;
}

extern "C" bool tarmo_libraries_stay_loaded() {
  return true;
}

#endif
