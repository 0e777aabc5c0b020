// Builds Form1 from its stored layout: the borderless window at its client
// size with caption and icon, and every control at its stored place, stacked
// from the back of the layout's list to its front.
#include <pango/pango.h>

#include "platform/gtk/dib_surface.h"
#include "platform/gtk/twips.h"
#include "platform/picture/picture.h"
#include "player/layout/icon_file.h"
#include "player/window/form1.h"
#include "player/window/window_icon.h"

namespace player {

namespace {
// Returns a reference into the layout, so callers need no null check: a missing control or one of
// another kind ends in a LayoutError. A negative index stands for a control outside any control
// array and leaves the bare name in the message, while "Image2" with index 1 reads "Image2(1)".
const ControlSpec& Need(const FormSpec& layout, const char* name, int index, const char* kind) {
  const ControlSpec* spec = layout.Find(name, index);
  const std::string display =
      index < 0 ? name : std::string(name) + "(" + std::to_string(index) + ")";
  if (spec == nullptr) throw LayoutError("form description: no control " + display);
  if (spec->kind != kind) {
    throw LayoutError("form description: " + display + " is a " + spec->kind + ", not a " + kind);
  }
  return *spec;
}

int Px(int32_t twips) {
  return gtkhost::TwipsToPixels(twips);
}

// The setting holds a reference into the resource file, not the picture itself. No setting is a
// valid case and gives null; a picture that is named but cannot be decoded throws instead.
picture::PicturePtr PictureSetting(const Settings& settings, const ResourceFile& resources) {
  const auto raw = settings.Find("picture");
  if (!raw) return nullptr;
  const auto bytes = resources.Get(ResourceReference(*raw));
  picture::PicturePtr picture = picture::LoadPicture(bytes.data(), bytes.size());
  if (!picture) throw LayoutError("form description: the picture " + *raw + " does not load");
  return picture;
}

// Red sits in the lowest byte and blue in the third, the reverse of the usual hex notation. A
// resolved 0x00FF8000 thus gives red 0, green 128/255 (about 0.5) and blue 1. Alpha is fixed at
// opaque.
GdkRGBA Rgba(uint32_t colorref) {
  const uint32_t c = gtkhost::ResolveColor(colorref);
  return GdkRGBA{(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1.0};
}
}  // namespace

Form1::Form1(const FormSpec& layout, const ResourceFile& resources, user::MessageLoop& loop,
             std::string channelListAddress)
    : loop_(loop), channelListAddress_(std::move(channelListAddress)) {
  // The order matters: BuildControls reads the favourites out of the loaded state by way of
  // BuildChannelList, and it needs the overlay, the container and the background colour that
  // BuildWindow sets up.
  LoadViewerState();
  BuildWindow(layout, resources);
  BuildControls(layout, resources);
}

// Tears down in dependency order, each user before what it was built on. Keep the order when
// adding a member that holds a reference or a raw pointer to another.
Form1::~Form1() {
  if (numberWindow_ != nullptr) user::DestroyWindowHandle(numberWindow_);  // and its timer
  banner_.reset();
  // The channel list's loader uses the web view: it goes before it.
  channelList_.reset();
  channelListView_.reset();
  channelListFetcher_.reset();
  // The control first: it stops its timers and releases its surfaces on its host.
  ucAniGIF1.reset();
  // The site holds a raw pointer to the download service, so the service is released only after
  // it.
  ucAniGIF1Site_.reset();
  downloads_.reset();
  WebBrowser1.reset();
  WindowsMediaPlayer1.reset();
  Image1.reset();
  for (auto& area : Image2) area.reset();
  container_.reset();
  // Destroyed last, because the container window was built on it and the controls' widgets sit
  // inside it.
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void Form1::BuildWindow(const FormSpec& layout, const ResourceFile& resources) {
  const Settings& s = layout.settings;
  const std::vector<int32_t> client = s.Integers("client", 2);
  // Checked before any GTK object is created, so a zero or negative size fails with nothing to
  // undo.
  if (client[0] <= 0 || client[1] <= 0) throw LayoutError("form description: bad client size");
  if (s.Find("backcolor")) backColor_ = s.Color("backcolor");

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, s.Text("caption").c_str());
  gtk_window_set_decorated(window_, s.Word("frame") != "none");
  gtk_window_set_resizable(window_, FALSE);
  gtk_window_set_default_size(window_, Px(client[0]), Px(client[1]));
  // GTK sizes a window that is not resizable by what it requests and not by its default size, so
  // without this request the stored client size would not hold.
  gtk_widget_set_size_request(GTK_WIDGET(window_), Px(client[0]), Px(client[1]));
  if (s.Find("placement") && s.Word("placement") == "center") {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  if (const auto icon = s.Find("icon")) {
    GdkPixbuf* pixbuf = IconPixbuf(DecodeIcon(resources.Get(ResourceReference(*icon))));
    if (pixbuf != nullptr) {
      // The window takes its own reference to the icon, so the local one is dropped right after. A
      // null pixbuf just leaves the window without this icon.
      gtk_window_set_icon(window_, pixbuf);
      g_object_unref(pixbuf);
    }
  }
  g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_main_quit), nullptr);
  // Before the focused control sees the key: the player's keys work wherever the focus is.
  g_signal_connect(window_, "key-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                     return static_cast<Form1*>(self)->KeyPressed(e, false);
                   }),
                   this);
  g_signal_connect(window_, "map-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<Form1*>(self)->Emit("shown");
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer self) -> gboolean {
                     // The signal also comes for focus and other state changes. Testing
                     // changed_mask first lets only a real change of the iconified bit be
                     // reported; new_window_state then tells which way it went.
                     if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
                       static_cast<Form1*>(self)->Emit(
                           "window-state", (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED)
                                               ? "minimized"
                                               : "normal");
                     }
                     return FALSE;
                   }),
                   this);

  // The form's own background shows where no control covers it.
  overlay_ = gtk_overlay_new();
  GtkWidget* background = gtk_drawing_area_new();
  g_signal_connect(background, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) {
                     // The colour is read from the form at each draw, not captured when the
                     // handler is connected.
                     const GdkRGBA c = Rgba(static_cast<Form1*>(self)->backColor_);
                     gdk_cairo_set_source_rgba(cr, &c);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(overlay_), background);
  gtk_container_add(GTK_CONTAINER(window_), overlay_);
  // GtkOverlay asks this handler where to put each overlay child, which is how the controls get
  // their absolute positions.
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(&Form1::OnChildPosition), this);
  // Connected after the default handler, because Restack needs the GdkWindows of the children, and
  // these exist once the overlay's own map handling has run.
  g_signal_connect_after(
      overlay_, "map",
      G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<Form1*>(self)->Restack(); }), this);

  // Has to exist before BuildControls runs, since the ucAniGIF1 site is created on this
  // container's window handle.
  container_ = std::make_unique<gtkhost::ContainerWindow>(window_, loop_);
  container_->SetObserver([this](user::UINT message, uintptr_t wParam, intptr_t) {
    if (message == user::WM_NCLBUTTONDOWN && wParam == user::HTCAPTION) Emit("caption-message");
  });
}

// Builds each control and files its widget under its display name; nothing goes into the overlay
// until the loop at the end. That separates the build order, which follows the dependencies
// between controls, from the stacking order, which follows the layout. A missing, mistyped or
// unknown control throws a LayoutError.
void Form1::BuildControls(const FormSpec& layout, const ResourceFile& resources) {
  std::map<std::string, GtkWidget*> widgets;

  const ControlSpec& web = Need(layout, "WebBrowser1", -1, "webview");
  WebBrowser1 = std::make_unique<WebBrowser>(Px(web.width), Px(web.height));
  WebBrowser1->StatusTextChange = [this](const std::string& text) {
    WebBrowser1_StatusTextChange(text);
  };
  WebBrowser1->NewWindow2 = [this](void*& ppDisp, bool& cancel) {
    WebBrowser1_NewWindow2(ppDisp, cancel);
  };
  // Needs WebBrowser1 to exist, as the channel view wraps it, and must precede the media player's
  // callbacks, which use channelList_.
  BuildChannelList();
  widgets[web.DisplayName()] = WebBrowser1->widget();

  const ControlSpec& gif = Need(layout, "ucAniGIF1", -1, "ucAniGIF");
  downloads_ = std::make_unique<net::SoupDownloadService>();
  ucAniGIF1Site_ =
      std::make_unique<gtkhost::ControlWidget>(container_->hWnd(), Px(gif.width), Px(gif.height));
  ucAniGIF1Site_->SetDownloadService(downloads_.get());
  ucAniGIF1 = std::make_unique<anigif::ucAniGIF>(*ucAniGIF1Site_, nullptr);
  if (const auto store = gif.settings.Find("properties")) {
    const auto bytes = resources.Get(ResourceReference(*store));
    store::PropertyBag bag;
    try {
      bag = store::PropertyBag::Parse(bytes.data(), bytes.size());
    } catch (const store::StoreFormatError& e) {
      // Turned into a LayoutError so that a damaged property store reaches the caller as the same
      // kind of error as any other fault in the layout.
      throw LayoutError(std::string("form description: ucAniGIF1's store: ") + e.what());
    }
    ucAniGIF1Site_->ReadProperties(bag);
  }
  ucAniGIF1Site_->SetShownObserver([this] {
    // Reports the first frame once per form. The null test also covers calls made while the
    // control is being destroyed, because unique_ptr::reset clears the pointer before it deletes
    // the object.
    if (logoShown_ || ucAniGIF1 == nullptr || ucAniGIF1->CurrentFrame() < 1) return;
    logoShown_ = true;
    Emit("first-logo-frame", std::to_string(ucAniGIF1->CurrentFrame()));
  });
  // The window calls nothing on the control; it only listens.
  ucAniGIF1Site_->SetDoubleClickObserver(
      [this](int16_t button, float, float) { ucAniGIF1_DoubleClick(button); });
  widgets[gif.DisplayName()] = ucAniGIF1Site_->widget();

  const ControlSpec& label = Need(layout, "Label1", -1, "label");
  Label1 = gtk_label_new(label.settings.Text("caption").c_str());
  gtk_label_set_xalign(GTK_LABEL(Label1), 0.0f);
  gtk_widget_set_size_request(Label1, Px(label.width), Px(label.height));
  PangoAttrList* attributes = pango_attr_list_new();
  if (label.settings.Find("forecolor")) {
    const uint32_t c = gtkhost::ResolveColor(label.settings.Color("forecolor"));
    // Pango wants 16-bit channels. Multiplying by 257 repeats the byte in both halves, so 0xFF
    // becomes 0xFFFF and 0x80 becomes 0x8080, and full intensity stays full. The list takes
    // ownership of the attribute.
    pango_attr_list_insert(
        attributes, pango_attr_foreground_new(static_cast<guint16>((c & 0xFF) * 257),
                                              static_cast<guint16>(((c >> 8) & 0xFF) * 257),
                                              static_cast<guint16>(((c >> 16) & 0xFF) * 257)));
  }
  // A 12-pixel-high label holds an 11-pixel font.
  pango_attr_list_insert(attributes, pango_attr_size_new_absolute(11 * PANGO_SCALE));
  gtk_label_set_attributes(GTK_LABEL(Label1), attributes);
  // The label holds its own reference to the list from here on.
  pango_attr_list_unref(attributes);
  widgets[label.DisplayName()] = Label1;

  for (int16_t i = 0; i < 2; ++i) {
    const ControlSpec& area = Need(layout, "Image2", i, "image");
    Image2[static_cast<size_t>(i)] = std::make_unique<PictureArea>(
        Px(area.width), Px(area.height), PictureSetting(area.settings, resources), backColor_);
    // The index is captured by value, so each area still reports its own number after the loop has
    // ended.
    Image2[static_cast<size_t>(i)]->Click = [this, i] {
      Emit("click-area", std::to_string(i));
      Image2_Click(i);
    };
    widgets[area.DisplayName()] = Image2[static_cast<size_t>(i)]->widget();
  }

  const ControlSpec& media = Need(layout, "WindowsMediaPlayer1", -1, "mediaplayer");
  WindowsMediaPlayer1 = std::make_unique<MediaPlayer>(Px(media.width), Px(media.height), loop_);
  // These three settings are optional; an absent one leaves the player at its own default.
  if (media.settings.Find("uimode")) WindowsMediaPlayer1->uiMode(media.settings.Text("uimode"));
  if (media.settings.Find("volume")) WindowsMediaPlayer1->Volume(media.settings.Integer("volume"));
  if (media.settings.Find("contextmenu")) {
    WindowsMediaPlayer1->enableContextMenu(media.settings.Integer("contextmenu") != 0);
  }
  // Keys that reach the media player are passed with true, those caught by the window's handler
  // with false, so KeyPressed can tell the two routes apart.
  WindowsMediaPlayer1->KeyPressed = [this](GdkEventKey* event) { return KeyPressed(event, true); };
  WindowsMediaPlayer1->ChannelName = [this](const std::string& address) {
    return channelList_->ChannelName(address);
  };
  WindowsMediaPlayer1->Trace = [this](const std::string& event, const std::string& value) {
    Emit(event, value);
  };
  WindowsMediaPlayer1->StateObserver = [this](const std::string& state) {
    Emit("player-state", state);
    UpdateTitle(state);
  };
  WindowsMediaPlayer1->TracksChanged = [this](const TrackList& tracks) {
    RememberAudioLanguage(tracks);
  };
  // The note is shown for every choice, but only an audio choice is stored as the channel's
  // language.
  WindowsMediaPlayer1->Chosen = [this](const std::string& words, bool audio) {
    ShowNote(words);
    if (audio) KeepAudioLanguage();
  };
  WindowsMediaPlayer1->FavouritePressed = [this] { ToggleFavourite(); };
  // The hint label lies over the bottom of the picture: messages stay above it.
  WindowsMediaPlayer1->KeepMessagesAbove(Px(label.top) - Px(media.top) - 2);
  widgets[media.DisplayName()] = WindowsMediaPlayer1->widget();
  // Comes after the player is built, because the banner is added to it as an overlay.
  BuildZapping();

  const ControlSpec& skin = Need(layout, "Image1", -1, "image");
  Image1 = std::make_unique<PictureArea>(Px(skin.width), Px(skin.height),
                                         PictureSetting(skin.settings, resources), backColor_);
  Image1->MouseMove = [this](int16_t button, int16_t shift, float x, float y) {
    Image1_MouseMove(button, shift, x, y);
  };
  widgets[skin.DisplayName()] = Image1->widget();

  // Back to front: each control added later lies in front of the ones before it.
  for (auto it = layout.controls.rbegin(); it != layout.controls.rend(); ++it) {
    auto found = widgets.find(it->DisplayName());
    // The counterpart of Need: that one rejects a control the layout lacks, this one a control the
    // layout lists but nothing here has built.
    if (found == widgets.end()) {
      throw LayoutError("form description: unknown control " + it->DisplayName());
    }
    Place(found->second, *it);
  }
}

// The origin is recorded before the widget joins the overlay, so OnChildPosition can find it at
// the first allocation. Call order is stacking order: Restack walks backToFront_ just as it was
// filled.
void Form1::Place(GtkWidget* widget, const ControlSpec& spec) {
  origins_[widget] = GdkPoint{Px(spec.left), Px(spec.top)};
  backToFront_.push_back(widget);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), widget);
}

void Form1::Restack() {
  // Controls with windows of their own are stacked in the order they happen to
  // be realised; raising each one's window among the overlay's, from the back
  // to the front, puts them in the stored order.
  GdkWindow* top = gtk_widget_get_window(overlay_);
  for (GtkWidget* widget : backToFront_) {
    // The loop below climbs from the widget's window to the ancestor that is a direct child of the
    // overlay's window, since only siblings can be ordered against each other. It ends in null for
    // a widget without a window or one drawing straight into the overlay's window, and such a
    // widget is skipped.
    GdkWindow* w = gtk_widget_get_window(widget);
    while (w != nullptr && gdk_window_get_parent(w) != top) w = gdk_window_get_parent(w);
    if (w != nullptr) gdk_window_raise(w);
  }
}

gboolean Form1::OnChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* rect, gpointer data) {
  auto* self = static_cast<Form1*>(data);
  auto found = self->origins_.find(child);
  // Returning FALSE leaves a widget that did not come through Place to GtkOverlay's default
  // placement.
  if (found == self->origins_.end()) return FALSE;
  int w = 0, h = 0;
  // The size a control asks for: the stored one, or the one the control gave itself since.
  gtk_widget_get_size_request(child, &w, &h);
  rect->x = found->second.x;
  rect->y = found->second.y;
  // An unset size request is reported as -1, which becomes an empty extent here and not a negative
  // one.
  rect->width = std::max(w, 0);
  rect->height = std::max(h, 0);
  return TRUE;
}

}  // namespace player
