#pragma once
// A modal message box as a GTK message dialog: the text, an icon chosen from the
// flags (critical shows an error icon), one OK button and the title.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>

namespace gtkhost {

inline constexpr int32_t kIdOk = 1;

// Blocks until the user closes the dialog; returns the button pressed (kIdOk).
int32_t ShowMessageBox(GtkWindow* parent, const std::string& text, uint32_t flags,
                       const std::string& title);

}  // namespace gtkhost
