// The leak checker's list of the toolkit libraries' own allocations, for this program.
#include "platform/gtk/toolkit_leak_suppressions.h"
