// GTK, GDK and the libraries under them keep one-time allocations (type
// registrations, caches, the display connection) until the process ends; the
// leak checker is told about them so that it reports our own leaks only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libfontconfig.so\n"
         "leak:libpango\n"
         "leak:libcairo.so\n"
         "leak:libX11.so\n"
         "leak:libdbus-1.so\n"
         "leak:libharfbuzz.so\n";
}
