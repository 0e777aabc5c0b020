/*
 * Lays a small box of logo, title, detail and level bar over the picture and takes it away again
 * after a while. ShowChannel, ShowLevel and ShowLine fill the labels, switch off the parts they do
 * not use and end in Show, which reveals the box, starts or stops the single hide timer and passes
 * the text to Changed. SetLogo has to come after ShowChannel, which clears the logo of the channel
 * before.
 */
#include "player/window/channel_banner.h"

#include <algorithm>

namespace player {

namespace {
constexpr int kLogoSize = 40;

void AddClass(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

// Skips empty parts, so a channel without a number gives "News" and not a leading gap before it.
std::string Joined(const std::vector<std::string>& parts, const char* between) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}
}  // namespace

ChannelBanner::ChannelBanner(user::MessageLoop& loop)
    : timerWindow_(user::CreateWindowHandle(loop)) {
  box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  // Turns the floating reference into one the banner owns, so the box stays valid even if its
  // parent lets go of it; the destructor gives it back.
  g_object_ref_sink(box_);
  AddClass(box_, "velmora-banner");
  gtk_widget_set_halign(box_, GTK_ALIGN_END);
  gtk_widget_set_valign(box_, GTK_ALIGN_START);
  gtk_widget_set_margin_top(box_, 8);
  gtk_widget_set_margin_end(box_, 8);
  logo_ = gtk_image_new();
  gtk_widget_set_size_request(logo_, kLogoSize, kLogoSize);
  GtkWidget* words = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  title_ = gtk_label_new("");
  AddClass(title_, "velmora-banner-title");
  detail_ = gtk_label_new("");
  AddClass(detail_, "velmora-banner-detail");
  for (GtkWidget* label : {title_, detail_}) {
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 34);
    gtk_box_pack_start(GTK_BOX(words), label, FALSE, FALSE, 0);
  }
  level_ = gtk_level_bar_new_for_interval(0, 1);
  gtk_widget_set_size_request(level_, 160, 8);
  gtk_box_pack_start(GTK_BOX(words), level_, FALSE, FALSE, 2);
  gtk_box_pack_start(GTK_BOX(box_), logo_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), words, TRUE, TRUE, 0);
  gtk_widget_show_all(box_);
  // Set after the children are shown: from here a gtk_widget_show_all on the window passes the
  // banner by, and it appears only through Show.
  gtk_widget_set_no_show_all(box_, TRUE);
  gtk_widget_hide(box_);
}

ChannelBanner::~ChannelBanner() {
  user::DestroyWindowHandle(timerWindow_);  // and its timer
  gtk_widget_destroy(box_);
  g_object_unref(box_);
}

void ChannelBanner::ShowChannel(const BannerChannel& channel) {
  std::string title = Joined({channel.number, channel.name}, "  ");
  if (channel.favourite) title += "  \u2605";
  gtk_label_set_text(GTK_LABEL(title_), title.c_str());
  std::string detail = channel.group;
  // With an empty group the text is just "Now: Weather"; with one it is "News", a line break, then
  // "Now: Weather".
  if (!channel.now.empty()) detail = Joined({detail, "Now: " + channel.now}, "\n");
  if (!channel.next.empty()) detail = Joined({detail, "Next: " + channel.next}, "\n");
  gtk_label_set_text(GTK_LABEL(detail_), detail.c_str());
  gtk_widget_set_visible(detail_, !detail.empty());
  gtk_image_clear(GTK_IMAGE(logo_));
  gtk_widget_set_visible(logo_, FALSE);
  gtk_widget_set_visible(level_, FALSE);
  Show(false);
}

void ChannelBanner::SetLogo(GdkPixbuf* logo) {
  if (logo == nullptr) return;
  const int w = gdk_pixbuf_get_width(logo), h = gdk_pixbuf_get_height(logo);
  // Shrinks to fit and never enlarges: 80x40 gets 0.5 and becomes 40x20. A logo of 80x1 would come
  // to height 0, so each side is kept at 1 or more.
  const double scale = std::min(1.0, static_cast<double>(kLogoSize) / std::max(w, h));
  GdkPixbuf* shown =
      gdk_pixbuf_scale_simple(logo, std::max(1, static_cast<int>(w * scale)),
                              std::max(1, static_cast<int>(h * scale)), GDK_INTERP_BILINEAR);
  gtk_image_set_from_pixbuf(GTK_IMAGE(logo_), shown);
  // The image widget holds its own reference to the scaled copy.
  if (shown != nullptr) g_object_unref(shown);
  gtk_widget_set_visible(logo_, TRUE);
}

void ChannelBanner::ShowLevel(const std::string& text, double level) {
  gtk_label_set_text(GTK_LABEL(title_), text.c_str());
  gtk_widget_set_visible(detail_, FALSE);
  gtk_widget_set_visible(logo_, FALSE);
  gtk_level_bar_set_value(GTK_LEVEL_BAR(level_), std::clamp(level, 0.0, 1.0));
  gtk_widget_set_visible(level_, TRUE);
  Show(false);
}

void ChannelBanner::ShowEntry(const std::string& text) {
  ShowLine(text, true);
}

void ChannelBanner::ShowNote(const std::string& text) {
  ShowLine(text, false);
}

void ChannelBanner::ShowLine(const std::string& text, bool stays) {
  gtk_label_set_text(GTK_LABEL(title_), text.c_str());
  for (GtkWidget* part : {detail_, logo_, level_}) gtk_widget_set_visible(part, FALSE);
  Show(stays);
}

void ChannelBanner::Show(bool stays) {
  gtk_widget_show(box_);
  if (stays) {
    // A timer left from an earlier line would otherwise hide the number in the middle of typing.
    user::KillTimer(timerWindow_, TimerId());
  } else {
    // Window and id are the same every time, so a new line restarts the wait instead of adding a
    // second timer.
    user::SetTimer(timerWindow_, TimerId(), kBannerMs, &ChannelBanner::OnHideTimer);
  }
  Report();
}

void ChannelBanner::Hide() {
  user::KillTimer(timerWindow_, TimerId());
  // Hiding a hidden banner reports nothing, so Changed sees one empty text per disappearance.
  if (!gtk_widget_get_visible(box_)) return;
  gtk_widget_hide(box_);
  Report();
}

void ChannelBanner::OnHideTimer(user::HWND, user::UINT, user::UINT_PTR id, user::DWORD) {
  // The id is the address TimerId made from the banner, so the timer must not outlive the object.
  reinterpret_cast<ChannelBanner*>(id)->Hide();
}

std::string ChannelBanner::Text() const {
  if (!gtk_widget_get_visible(box_)) return {};
  std::string out = gtk_label_get_text(GTK_LABEL(title_));
  // A hidden detail label still holds the last channel's text, so visibility decides here, not
  // content.
  if (gtk_widget_get_visible(detail_)) {
    out += "\n";
    out += gtk_label_get_text(GTK_LABEL(detail_));
  }
  return out;
}

void ChannelBanner::Report() const {
  if (!Changed) return;
  // Runs a copy, so a handler may replace or clear Changed without destroying the function it is
  // running in.
  auto changed = Changed;
  changed(Text());
}

}  // namespace player
