/*
 * Maps the icon field of message box flags to a GTK message type and shows a one-button modal
 * dialog, whose nested main loop keeps timers and other sources running until it closes.
 */
#include "platform/gtk/message_box.h"

#include "platform/user/user.h"

namespace gtkhost {

namespace {
constexpr uint32_t kIconMask = 0xF0;
constexpr uint32_t kIconQuestion = 0x20;
constexpr uint32_t kIconExclamation = 0x30;
constexpr uint32_t kIconInformation = 0x40;

GtkMessageType TypeOf(uint32_t flags) {
  // The masked field is compared whole because icon values share bits: flags 0x34 give 0x30, a
  // warning, though bit 0x20 is set too.
  switch (flags & kIconMask) {
    case user::MB_ICONCRITICAL:
      return GTK_MESSAGE_ERROR;
    case kIconQuestion:
      return GTK_MESSAGE_QUESTION;
    case kIconExclamation:
      return GTK_MESSAGE_WARNING;
    case kIconInformation:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}
}  // namespace

int32_t ShowMessageBox(GtkWindow* parent, const std::string& text, uint32_t flags,
                       const std::string& title) {
  // The text is passed through "%s" because this parameter is a printf format; a percent sign in
  // the text would otherwise be read as a conversion.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, TypeOf(flags),
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return kIdOk;
}

}  // namespace gtkhost
