#pragma once
// GTK, WebKit, GStreamer and the libraries under them keep allocations of
// their own until the process ends (type registrations, font caches, the web
// process pool, the plugin registry). The leak checker of sanitizer builds is
// told about them, so that it reports the program's own leaks only.
//
// Include this in exactly one source file of each program that runs the toolkit:
// the checker looks the function up by name in the executable.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libgdk_pixbuf-2.0.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libfontconfig.so\n"
         "leak:libpango\n"
         "leak:libharfbuzz.so\n"
         "leak:libcairo.so\n"
         "leak:libX11.so\n"
         "leak:libdbus-1.so\n"
         "leak:libatk\n"
         "leak:libwebkit2gtk-4.1.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n"
         "leak:libgst\n"
         "leak:libsoup-3.0.so\n";
}
