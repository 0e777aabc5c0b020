// The leak checker's list of the toolkit libraries' own allocations, linked
// into every test program that runs the toolkit.
#include "platform/gtk/toolkit_leak_suppressions.h"
