// GTK 3 message boxes and the settings window "DO Vorez Setting": native
// widgets placed from the layout table in a GtkFixed at the window's one
// scale (GTK's scale factor times its font resolution over 96), the pickers
// showing the model's pictures pixel for pixel and taking the keyboard, the
// program's own folder picture and hand pointer, fontconfig's faces in the
// font list, the file chooser with the question files', decks' and all
// files' filters (a deck is converted as dovorez-kxd converts it, while a
// small window shows that work goes on), and OK and Cancel through the
// settings model. Every text the user reads here is Japanese.
//
// DOVOREZ_DIALOG_GEOMETRY=FILE makes the window write, whenever its layout or
// its focus changes, its client size and every control's allocation in
// device pixels, and which control has the focus: the end-to-end tests read
// the real window's geometry from it.
#include "platform/gtk/gtk_ui.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "base/env.h"
#include "display/bitmap.h"
#include "platform/freetype/fc_fonts.h"
#include "platform/freetype/fc_handles.h"
#include "platform/freetype/ft_text.h"
#include "resources/embedded.h"
#include "resources/strings.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/pictures.h"
#include "settings_dialog/settings_model.h"
#include "tools/kxd/deck_import.h"

namespace dovorez::gtk {

namespace {

struct Unref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, Unref>;
using CssPtr = std::unique_ptr<GtkCssProvider, Unref>;
struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using PangoLayoutPtr = std::unique_ptr<PangoLayout, Unref>;
struct FontDescFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescPtr = std::unique_ptr<PangoFontDescription, FontDescFree>;
struct AttrListUnref {
  void operator()(PangoAttrList* a) const { pango_attr_list_unref(a); }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListUnref>;

// A picture as a pixbuf with an alpha channel: `transparent` (if given)
// becomes see-through.
PixbufPtr ToPixbuf(PixelView v, std::optional<Pixel> transparent) {
  PixbufPtr pb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, v.width, v.height));
  guchar* px = gdk_pixbuf_get_pixels(pb.get());
  const int stride = gdk_pixbuf_get_rowstride(pb.get());
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      const Pixel p = v.Row(y)[x];
      guchar* q = px + y * stride + x * 4;
      q[0] = static_cast<guchar>(p >> 16);
      q[1] = static_cast<guchar>(p >> 8);
      q[2] = static_cast<guchar>(p);
      q[3] = transparent && p == *transparent ? 0 : 255;
    }
  return pb;
}

// A picture drawn at device pixels, shown without GTK enlarging it again.
GtkWidget* ImageAtScale(const Surface& picture, std::optional<Pixel> transparent, int factor) {
  PixbufPtr pb = ToPixbuf(picture.view(), transparent);
  CairoSurfacePtr s(gdk_cairo_surface_create_from_pixbuf(pb.get(), factor, nullptr));
  return gtk_image_new_from_surface(s.get());
}

Surface Scaled(const Surface& at96, DialogScale scale) {
  Surface out(scale.Px(at96.width()), scale.Px(at96.height()));
  ScalePicture(out.view(), at96.view(), scale);
  return out;
}

// The family fontconfig shows for a face name when Japanese text is asked
// for, as the saver's own text does: a face that is not installed (the
// default "ＭＳ ゴシック" on most Linux systems) becomes the installed
// Japanese Gothic for Latin letters too, rather than a Latin face beside it.
std::string JapaneseFamily(const std::string& face) {
  std::string family = face;
  fc::PatternPtr p(FcPatternCreate());
  if (!face.empty())
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  fc::AddJapanese(p.get());
  FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
  FcDefaultSubstitute(p.get());
  FcResult result;
  if (fc::PatternPtr match{FcFontMatch(nullptr, p.get(), &result)}) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch && name)
      family = reinterpret_cast<const char*>(name);
  }
  return family;
}

// The face (as JapaneseFamily finds it) at `points` on a window laid out at
// `scale`, in pixels as the Windows dialog sizes its fonts.
FontDescPtr FontAt(const std::string& face, double points, DialogScale scale) {
  FontDescPtr fd(pango_font_description_new());
  pango_font_description_set_family(fd.get(), JapaneseFamily(face).c_str());
  pango_font_description_set_absolute_size(fd.get(), FontPixels(points, scale) * PANGO_SCALE);
  return fd;
}

// The speed picker's grey and ink: the theme's window background and text, so
// the picture sits in the window as a Windows picture box does in its own.
SystemColors ThemeColors(GtkWidget* window) {
  SystemColors c;
  GtkStyleContext* ctx = gtk_widget_get_style_context(window);
  auto pixel = [](const GdkRGBA& v) {
    auto channel = [](double f) { return static_cast<unsigned>(std::lround(f * 255)); };
    return Rgb(channel(v.red), channel(v.green), channel(v.blue));
  };
  GdkRGBA rgba;
  if (gtk_style_context_lookup_color(ctx, "theme_bg_color", &rgba)) c.buttonFace = pixel(rgba);
  if (gtk_style_context_lookup_color(ctx, "theme_fg_color", &rgba)) c.windowText = pixel(rgba);
  return c;
}

// Each kind's icon from the icon theme, as Windows shows its own.
const char* IconName(BoxStyle style) {
  switch (style) {
    case BoxStyle::kStopOk:
      return "dialog-error";
    case BoxStyle::kExclamationYesNo:
    case BoxStyle::kExclamationOk:
      return "dialog-warning";
    case BoxStyle::kPlain:
      break;
  }
  return nullptr;
}

}  // namespace

Status Init() {
  static const Status status = [] {
    if (!gtk_init_check(nullptr, nullptr)) return Status::Error("no display for GTK");
    GdkVisual* visual = gdk_screen_get_system_visual(gdk_screen_get_default());
    const int depth = visual ? gdk_visual_get_depth(visual) : 0;
    const GdkVisualType type = visual ? gdk_visual_get_visual_type(visual) : GDK_VISUAL_STATIC_GRAY;
    if (depth < 15 || (type != GDK_VISUAL_TRUE_COLOR && type != GDK_VISUAL_DIRECT_COLOR))
      return Status::Error("the display has " + std::to_string(depth) +
                           "-bit colour, where GTK draws its windows all black (16 or 24 bits "
                           "are needed)");
    return Status::Ok();
  }();
  return status;
}

uint8_t MessageBoxes::Show(BoxStyle style, const std::string& caption, const std::string& text) {
  if (const Status gui = Init(); !gui.ok()) {
    // The message still reaches the person, on stderr.
    StreamBoxes(std::cerr).Show(style, caption, text);
    std::cerr << "dovorez: no box shown: " << gui.message() << ".\n";
    return kIdOk;
  }
  std::string body = text;
  for (size_t at; (at = body.find("\r\n")) != std::string::npos;) body.replace(at, 2, "\n");
  GtkWidget* d = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(d), caption.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(d), FALSE);
  gtk_window_set_position(GTK_WINDOW(d), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(d), GDK_WINDOW_TYPE_HINT_DIALOG);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  if (const char* icon = IconName(style)) {
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    gtk_widget_set_name(image, icon);
    gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  }
  GtkWidget* label = gtk_label_new(body.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), row, TRUE, TRUE, 0);
  if (style == BoxStyle::kExclamationYesNo) {
    gtk_dialog_add_buttons(GTK_DIALOG(d), "はい(_Y)", GTK_RESPONSE_YES, "いいえ(_N)",
                           GTK_RESPONSE_NO, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(d), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  }
  gtk_widget_show_all(d);
  struct Wake {
    GtkWidget* dialog;
    bool fired = false;
  } wake{d};
  guint source = 0;
  if (wakeFd_ >= 0)
    source = g_unix_fd_add(
        wakeFd_, G_IO_IN,
        [](gint, GIOCondition, gpointer p) -> gboolean {
          auto* w = static_cast<Wake*>(p);
          w->fired = true;
          gtk_dialog_response(GTK_DIALOG(w->dialog), GTK_RESPONSE_CANCEL);
          return G_SOURCE_REMOVE;
        },
        &wake);
  const int response = gtk_dialog_run(GTK_DIALOG(d));
  if (source && !wake.fired) g_source_remove(source);
  gtk_widget_destroy(d);
  while (gtk_events_pending()) gtk_main_iteration();
  return response == GTK_RESPONSE_YES ? kIdYes : response == GTK_RESPONSE_NO ? kIdNo : kIdOk;
}

void MessageBoxes::Detail(const std::string& text) { std::cerr << "dovorez: " << text << "\n"; }

namespace {

class Chooser : public FileChooser {
 public:
  explicit Chooser(GtkWindow* parent) : parent_(parent) {}
  std::optional<std::string> Ask(const OpenFileRequest& r) override {
    GtkWidget* d = gtk_file_chooser_dialog_new(
        r.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_OPEN, "キャンセル(_C)",
        GTK_RESPONSE_CANCEL, "開く(_O)", GTK_RESPONSE_ACCEPT, nullptr);
    for (size_t i = 0; i < r.filters.size(); ++i) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, r.filters[i].label.c_str());
      // "*.apkg;*.csv": each pattern of the pair, in any letter case.
      const std::string& patterns = r.filters[i].pattern;
      for (size_t from = 0; from <= patterns.size();) {
        size_t end = patterns.find(';', from);
        if (end == std::string::npos) end = patterns.size();
        std::string pattern;
        for (char c : patterns.substr(from, end - from))
          pattern += std::isalpha(static_cast<unsigned char>(c))
                         ? std::string("[") + static_cast<char>(std::tolower(c)) +
                               static_cast<char>(std::toupper(c)) + "]"
                         : std::string(1, c);
        gtk_file_filter_add_pattern(f, pattern.c_str());
        from = end + 1;
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(d), f);
      if (i == 0) gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(d), f);
    }
    struct stat st {};
    if (stat(r.startFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), r.startFolder.c_str());
    else if (!r.startFolder.empty())
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(d), r.startFolder.c_str());
    std::optional<std::string> out;
    if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
      if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
        out = name;
        g_free(name);
      }
    }
    gtk_widget_destroy(d);
    return out;
  }

 private:
  GtkWindow* parent_;
};

// Decks chosen in the file chooser, converted on a thread of their own so
// that the window keeps drawing; past a blink a small window says that the
// work goes on.
class Decks : public DeckImporter {
 public:
  Decks(GtkWindow* parent, MessageBoxHost& boxes) : parent_(parent), boxes_(boxes) {}
  bool IsDeck(const std::string& path) override { return kxd::IsDeckName(path); }
  std::string Import(const std::string& path) override {
    GtkWidget* busy = nullptr;
    GtkWidget* bar = nullptr;
    gtk_widget_set_sensitive(GTK_WIDGET(parent_), FALSE);
    const kxd::DeckImport result = kxd::ImportDeckWhileWaiting(
        path, kxd::DeckFolder(), DefaultEnv(), [&](std::chrono::milliseconds elapsed) {
          if (!busy && elapsed > std::chrono::milliseconds(200)) {
            busy = gtk_window_new(GTK_WINDOW_TOPLEVEL);
            gtk_window_set_title(GTK_WINDOW(busy), kxd::kDeckImportBusyCaption);
            gtk_window_set_transient_for(GTK_WINDOW(busy), parent_);
            gtk_window_set_modal(GTK_WINDOW(busy), TRUE);
            gtk_window_set_deletable(GTK_WINDOW(busy), FALSE);
            gtk_window_set_position(GTK_WINDOW(busy), GTK_WIN_POS_CENTER_ON_PARENT);
            GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
            gtk_container_set_border_width(GTK_CONTAINER(column), 16);
            const std::string slash = path.substr(path.find_last_of('/') + 1);
            gtk_box_pack_start(GTK_BOX(column),
                               gtk_label_new(("「" + slash + "」から問題を作っています…").c_str()),
                               FALSE, FALSE, 0);
            bar = gtk_progress_bar_new();
            gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
            gtk_container_add(GTK_CONTAINER(busy), column);
            gtk_widget_show_all(busy);
          }
          if (bar) gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
          while (gtk_events_pending()) gtk_main_iteration();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
    if (busy) gtk_widget_destroy(busy);
    gtk_widget_set_sensitive(GTK_WIDGET(parent_), TRUE);
    boxes_.Show(result.kxdPath.empty() ? BoxStyle::kExclamationOk : BoxStyle::kPlain,
                kxd::kDeckImportCaption, kxd::DeckImportMessage(path, result));
    return result.kxdPath;
  }

 private:
  GtkWindow* parent_;
  MessageBoxHost& boxes_;
};

void SetLinkColor(GtkWidget* label, guint16 r, guint16 g, guint16 b) {
  AttrListPtr attrs(pango_attr_list_new());
  pango_attr_list_insert(attrs.get(), pango_attr_foreground_new(r * 257, g * 257, b * 257));
  pango_attr_list_insert(attrs.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  gtk_label_set_attributes(GTK_LABEL(label), attrs.get());
}

bool Contains(const GtkAllocation& a, double x, double y) {
  return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
}

class SettingsWindow {
 public:
  SettingsWindow(Globals& globals, SettingsStore& s)
      : g_(globals), store_(s), messages_(boxes_), raster_(MakeFreeTypeRasteriser()) {}
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;
  ~SettingsWindow() {
    // The handlers that reach this object go first: GTK's settings outlive
    // the window, and destroying the window notifies its scale once more.
    g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
    if (window_) g_signal_handlers_disconnect_by_data(window_, this);
    if (window_) gtk_widget_destroy(window_);
    if (sizes_[3]) {
      gtk_widget_destroy(sizes_[3]);
      g_object_unref(sizes_[3]);
    }
    while (gtk_events_pending()) gtk_main_iteration();
  }

  void Build();

 private:
  // The scale: GTK's font resolution gives the layout in GTK's own (logical)
  // pixels, and GTK's scale factor multiplies that into device pixels.
  void MeasureScale() {
    double res = gdk_screen_get_resolution(gdk_screen_get_default());
    if (!(res > 0)) res = 96;
    factor_ = window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1;
    layout_ = DialogScale(static_cast<int>(std::lround(res)));
    device_ = DialogScale(static_cast<int>(std::lround(res * factor_)));
  }
  void ApplyScale();
  void SetHandCursor();
  void Place(GtkWidget* w, const Rect& r) {
    gtk_widget_set_size_request(w, r.right - r.left, r.bottom - r.top);
    if (gtk_widget_get_parent(w))
      gtk_fixed_move(GTK_FIXED(fixed_), w, r.left, r.top);
    else
      gtk_fixed_put(GTK_FIXED(fixed_), w, r.left, r.top);
  }
  GtkWidget* Make(const Control& c);
  void MakeList();
  void MakeSizeButtons(const Control& c, GtkWidget** out);
  void AttachPicker(GtkWidget* w);
  const std::string& NameOf(GtkWidget* w) const;
  void Ok();
  void FocusList();
  gboolean MoveFocus(GtkDirectionType dir);
  void PointerOverWindow(double rootX, double rootY);
  void WriteGeometry();
  void ScheduleGeometry() {
    if (geometryFile_.empty() || geometryQueued_) return;
    geometryQueued_ = true;
    g_idle_add(
        +[](gpointer self) -> gboolean {
          auto* w = static_cast<SettingsWindow*>(self);
          w->geometryQueued_ = false;
          w->WriteGeometry();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  Globals& g_;
  SettingsStore& store_;
  MessageBoxes boxes_;
  Messages messages_;
  std::unique_ptr<TextRasteriser> raster_;
  std::unique_ptr<Font> pickerFont_;
  std::unique_ptr<SettingsModel> model_;
  DialogScale layout_, device_;
  int factor_ = 1;
  CssPtr css_;

  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  GtkWidget* entry_ = nullptr;
  GtkWidget* folder_ = nullptr;
  GtkWidget* list_ = nullptr;
  GtkWidget* sample_ = nullptr;
  GtkWidget* link_ = nullptr;
  GtkWidget* linkLabel_ = nullptr;
  GtkWidget* version_ = nullptr;
  GtkWidget* icon_ = nullptr;
  std::array<GtkWidget*, 2> colors_{};
  GtkWidget* speed_ = nullptr;
  // The three size buttons and a fourth, never shown, that is the group's
  // active member while a stored size has no button of its own: then none of
  // the three shows as chosen and the first click on any of them chooses it.
  std::array<GtkWidget*, 4> sizes_{};
  std::vector<GtkWidget*> byIndex_;  // the placed widget of each layout row
  bool loading_ = true;
  std::string geometryFile_;
  bool geometryQueued_ = false;
};

const std::string& SettingsWindow::NameOf(GtkWidget* w) const {
  static const std::string none = "-";
  for (; w; w = gtk_widget_get_parent(w))
    for (size_t i = 0; i < byIndex_.size(); ++i)
      if (byIndex_[i] == w) return SettingsLayout()[i].name;
  return none;
}

void SettingsWindow::AttachPicker(GtkWidget* w) {
  gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
  gtk_widget_set_can_focus(w, TRUE);
  g_signal_connect(
      w, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer self) -> gboolean {
        auto* s = static_cast<SettingsWindow*>(self);
        PixelView v = widget == s->speed_ ? s->model_->speedPicker()
                                          : s->model_->colorPicker(widget == s->colors_[0] ? 0 : 1);
        CairoSurfacePtr pic(cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(v.data), CAIRO_FORMAT_RGB24, v.width, v.height,
            static_cast<int>(v.pitch * sizeof(Pixel))));
        // One picture pixel is one device pixel; a control a pixel larger than
        // the picture (rounding of the logical layout) repeats its edge.
        cairo_surface_set_device_scale(pic.get(), s->factor_, s->factor_);
        cairo_set_source_surface(cr, pic.get(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        if (gtk_widget_has_visible_focus(widget)) {
          // The focus mark: a dotted rectangle that inverts what it crosses,
          // so it shows on the black colour strip and the grey scale alike.
          const double px = 1.0 / s->factor_;
          const double w = gtk_widget_get_allocated_width(widget);
          const double h = gtk_widget_get_allocated_height(widget);
          const double dash = px;
          cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
          cairo_set_source_rgb(cr, 1, 1, 1);
          cairo_set_line_width(cr, px);
          cairo_set_dash(cr, &dash, 1, 0);
          cairo_rectangle(cr, px / 2, px / 2, w - px, h - px);
          cairo_stroke(cr);
        }
        return TRUE;
      }),
      this);
  g_signal_connect(
      w, "button-press-event",
      G_CALLBACK(+[](GtkWidget* widget, GdkEventButton* ev, gpointer self) -> gboolean {
        auto* s = static_cast<SettingsWindow*>(self);
        const int x = static_cast<int>(std::floor(ev->x * s->factor_));  // device column
        if (widget == s->speed_)
          s->model_->SpeedClick(x);
        else
          s->model_->ColorClick(widget == s->colors_[0] ? 0 : 1, x);
        gtk_widget_grab_focus(widget);
        gtk_widget_queue_draw(widget);
        return TRUE;
      }),
      this);
  g_signal_connect(w, "key-press-event",
                   G_CALLBACK(+[](GtkWidget* widget, GdkEventKey* ev, gpointer self) -> gboolean {
                     auto* s = static_cast<SettingsWindow*>(self);
                     int step = 0;
                     switch (ev->keyval) {
                       case GDK_KEY_Left:
                       case GDK_KEY_KP_Left:
                       case GDK_KEY_Up:
                       case GDK_KEY_KP_Up:
                         step = -1;
                         break;
                       case GDK_KEY_Right:
                       case GDK_KEY_KP_Right:
                       case GDK_KEY_Down:
                       case GDK_KEY_KP_Down:
                         step = 1;
                         break;
                       default:
                         return FALSE;
                     }
                     if (widget == s->speed_)
                       s->model_->SpeedKey(step);
                     else
                       s->model_->ColorKey(widget == s->colors_[0] ? 0 : 1, step);
                     gtk_widget_queue_draw(widget);
                     return TRUE;
                   }),
                   this);
  for (const char* sig : {"focus-in-event", "focus-out-event"})
    g_signal_connect(w, sig, G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                       gtk_widget_queue_draw(widget);
                       return FALSE;
                     }),
                     nullptr);
}

void SettingsWindow::MakeList() {
  list_ = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_SINGLE);
  for (const std::string& name : model_->fonts().entries) {
    GtkWidget* row = gtk_label_new(name.c_str());
    gtk_label_set_xalign(GTK_LABEL(row), 0);
    gtk_list_box_insert(GTK_LIST_BOX(list_), row, -1);
  }
  // At either end of the list the arrows stay in it (GTK would move the
  // focus on to the next control).
  g_signal_connect(
      list_, "keynav-failed",
      G_CALLBACK(+[](GtkWidget*, GtkDirectionType, gpointer) -> gboolean { return TRUE; }),
      nullptr);
  g_signal_connect(list_, "row-selected",
                   G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, gpointer self) {
                     auto* s = static_cast<SettingsWindow*>(self);
                     if (!row || s->loading_) return;
                     s->model_->FontClick(gtk_list_box_row_get_index(row));
                     gtk_widget_queue_draw(s->sample_);
                   }),
                   this);
}

void SettingsWindow::MakeSizeButtons(const Control& c, GtkWidget** out) {
  const int i = c.name[12] - '0';
  if (i == 0) {
    sizes_[3] = gtk_radio_button_new(nullptr);
    g_object_ref_sink(sizes_[3]);  // never placed; owned here until the window goes
  }
  *out = sizes_[i] =
      gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(sizes_[3]), c.caption.c_str());
  g_object_set_data(G_OBJECT(*out), "index", GINT_TO_POINTER(i));
  g_signal_connect(*out, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer self) {
    auto* s = static_cast<SettingsWindow*>(self);
    if (s->loading_ || !gtk_toggle_button_get_active(b)) return;
    s->model_->SizeClick(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "index")));
    gtk_widget_queue_draw(s->sample_);
  }),
                   this);
}

GtkWidget* SettingsWindow::Make(const Control& c) {
  GtkWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::kLabel:
      if (c.name == "lblFontStyle") {
        // Drawn rather than a label, so that a large sample is cut at the
        // control's edges instead of pushing past them.
        sample_ = w = gtk_drawing_area_new();
        g_signal_connect(
            w, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer self) -> gboolean {
              auto* s = static_cast<SettingsWindow*>(self);
              PangoLayoutPtr text(gtk_widget_create_pango_layout(widget, kFontSample));
              const FontDescPtr fd =
                  FontAt(s->model_->sampleFace(), s->model_->samplePoints(), s->layout_);
              pango_layout_set_font_description(text.get(), fd.get());
              gtk_render_layout(gtk_widget_get_style_context(widget), cr, 0, 0, text.get());
              return TRUE;
            }),
            this);
        break;
      }
      w = gtk_label_new(c.caption.c_str());
      gtk_label_set_xalign(GTK_LABEL(w), 0);
      gtk_label_set_yalign(GTK_LABEL(w), 0);
      break;
    case ControlKind::kTextBox:
      entry_ = w = gtk_entry_new();
      gtk_entry_set_text(GTK_ENTRY(entry_), model_->initialPath().c_str());
      break;
    case ControlKind::kPictureButton:
      folder_ = w = gtk_button_new();
      g_signal_connect(w, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                         auto* s = static_cast<SettingsWindow*>(self);
                         Chooser chooser(GTK_WINDOW(s->window_));
                         Decks decks(GTK_WINDOW(s->window_), s->boxes_);
                         std::string path = s->model_->Browse(chooser, &decks);
                         if (!path.empty()) gtk_entry_set_text(GTK_ENTRY(s->entry_), path.c_str());
                       }),
                       this);
      break;
    case ControlKind::kListBox:
      MakeList();
      w = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w), GTK_POLICY_NEVER,
                                     GTK_POLICY_AUTOMATIC);
      gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w), GTK_SHADOW_IN);
      gtk_container_add(GTK_CONTAINER(w), list_);
      break;
    case ControlKind::kFrame:
      w = gtk_frame_new(c.caption.c_str());
      break;
    case ControlKind::kPictureBox:
      if (c.name == "picIcon") {
        icon_ = w = gtk_event_box_new();  // holds the image, which changes with the scale
        break;
      }
      w = gtk_drawing_area_new();
      if (c.name == "picSpeed")
        speed_ = w;
      else
        colors_[c.name == "picColorType(0)" ? 0 : 1] = w;
      AttachPicker(w);
      break;
    case ControlKind::kOptionButton:
      MakeSizeButtons(c, &w);
      break;
    case ControlKind::kButton: {
      w = gtk_button_new_with_label(c.caption.c_str());
      const bool ok = c.name == "cmdButton(1)";
      g_signal_connect(w, "clicked",
                       ok ? G_CALLBACK(+[](GtkButton*, gpointer self) {
                         static_cast<SettingsWindow*>(self)->Ok();
                       })
                          : G_CALLBACK(+[](GtkButton*, gpointer) { gtk_main_quit(); }),
                       this);
      break;
    }
    case ControlKind::kLink:
      linkLabel_ = gtk_label_new(c.caption.c_str());
      gtk_label_set_xalign(GTK_LABEL(linkLabel_), 0);
      gtk_label_set_ellipsize(GTK_LABEL(linkLabel_), PANGO_ELLIPSIZE_END);
      SetLinkColor(linkLabel_, 0, 0, 255);
      link_ = w = gtk_event_box_new();
      gtk_container_add(GTK_CONTAINER(link_), linkLabel_);
      // A pointer that jumps onto the link (or leaves a window for it) brings
      // only an enter event: that counts as a move over it too.
      gtk_widget_add_events(
          link_, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK);
      for (const char* event : {"motion-notify-event", "enter-notify-event"})
        g_signal_connect(
            link_, event, G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
              SetLinkColor(static_cast<SettingsWindow*>(self)->linkLabel_, 255, 0, 255);
              return TRUE;
            }),
            this);
      g_signal_connect(link_, "button-press-event",
                       G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         auto* s = static_cast<SettingsWindow*>(self);
                         gtk_show_uri_on_window(GTK_WINDOW(s->window_),
                                                gtk_label_get_text(GTK_LABEL(s->linkLabel_)),
                                                GDK_CURRENT_TIME, nullptr);
                         return TRUE;
                       }),
                       this);
      g_signal_connect(link_, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<SettingsWindow*>(self)->SetHandCursor();
                       }),
                       this);
      break;
  }
  return w;
}

void SettingsWindow::ApplyScale() {
  MeasureScale();
  auto px = [&](int v) { return std::to_string(layout_.Px(v)) + "px"; };
  // Windows-sized controls: the theme's generous padding would not fit the
  // window's design, so the window asks for the spacing its table allows.
  const std::string css = "#dovorez-settings, #dovorez-settings * { font-family: \"" +
                          JapaneseFamily(LoadResString(kStrDefaultFace)) + "\"; font-size: " +
                          std::to_string(FontPixels(kControlFontPoints, layout_)) + "px" +
                          "; }\n"
                          "#dovorez-settings entry { min-height: 0; padding: 0 " +
                          px(3) +
                          "; }\n"
                          "#dovorez-settings button { min-height: 0; min-width: 0; padding: 0 " +
                          px(2) +
                          "; }\n"
                          "#dovorez-settings radiobutton { padding: 0; min-height: 0; }\n"
                          "#dovorez-settings radio { min-width: " +
                          px(12) + "; min-height: " + px(12) + "; margin: 0 " + px(4) +
                          " 0 0; }\n"
                          "#dovorez-settings row { min-height: 0; padding: 0 " +
                          px(2) + "; }\n";
  gtk_css_provider_load_from_data(css_.get(), css.c_str(), -1, nullptr);

  gtk_widget_set_size_request(fixed_, layout_.Px(kSettingsWidth), layout_.Px(kSettingsHeight));
  const auto& all = SettingsLayout();
  for (size_t i = 0; i < all.size(); ++i) {
    if (byIndex_[i] == link_) {
      // Measured in the control font itself: the label's style may not have
      // caught up with the new scale yet.
      PangoLayoutPtr text(
          gtk_widget_create_pango_layout(linkLabel_, gtk_label_get_text(GTK_LABEL(linkLabel_))));
      const FontDescPtr fd = FontAt(LoadResString(kStrDefaultFace), kControlFontPoints, layout_);
      pango_layout_set_font_description(text.get(), fd.get());
      int w = 0, h = 0;
      pango_layout_get_pixel_size(text.get(), &w, &h);
      Place(link_, LinkRect(layout_, w, h));
    } else {
      Place(byIndex_[i], ScaledRect(all[i], layout_));
    }
  }
  {  // the version line in the window's own font, 9.75 points
    AttrListPtr attrs(pango_attr_list_new());
    const FontDescPtr fd = FontAt(LoadResString(kStrDefaultFace), kVersionFontPoints, layout_);
    pango_attr_list_insert(attrs.get(), pango_attr_font_desc_new(fd.get()));
    gtk_label_set_attributes(GTK_LABEL(version_), attrs.get());
  }
  if (gtk_widget_get_parent(version_))
    gtk_fixed_move(GTK_FIXED(fixed_), version_, layout_.Px(kVersionX), layout_.Px(kVersionY));
  else
    gtk_fixed_put(GTK_FIXED(fixed_), version_, layout_.Px(kVersionX), layout_.Px(kVersionY));

  pickerFont_ = raster_->OpenFont(LoadResString(kStrDefaultFace),
                                  FontPoints(kControlFontPoints, device_), device_.dpi());
  model_->Rescale(device_, *pickerFont_);

  gtk_button_set_image(GTK_BUTTON(folder_),
                       ImageAtScale(Scaled(FolderPicture(), device_), kFolderTransparent, factor_));
  if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(icon_))) gtk_widget_destroy(old);
  GtkWidget* image = ImageAtScale(ProgramIconPicture(device_.Px(32)), kBlack, factor_);
  gtk_container_add(GTK_CONTAINER(icon_), image);
  gtk_widget_show(image);
  gtk_window_set_icon(GTK_WINDOW(window_), ToPixbuf(ProgramIconPicture(48).view(), kBlack).get());

  SetHandCursor();
  for (GtkWidget* w : {colors_[0], colors_[1], speed_, sample_}) gtk_widget_queue_draw(w);
  ScheduleGeometry();
}

// Cursor 3, the program's hand, enlarged with the window.
void SettingsWindow::SetHandCursor() {
  GdkWindow* linkWindow = gtk_widget_get_window(link_);
  if (linkWindow && gtk_widget_get_realized(link_)) {
    auto hand = DecodeCursor(EmbeddedHandCur());
    if (hand.ok()) {
      const CursorImage& c = hand.value();
      Surface big = Scaled(c.image, device_);
      PixbufPtr pb = ToPixbuf(big.view(), std::nullopt);
      guchar* q = gdk_pixbuf_get_pixels(pb.get());
      const int stride = gdk_pixbuf_get_rowstride(pb.get());
      for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
          q[y * stride + x * 4 + 3] =
              c.opaque[static_cast<size_t>(std::min(device_.Unscaled(y), c.image.height() - 1) *
                                               c.image.width() +
                                           std::min(device_.Unscaled(x), c.image.width() - 1))]
                  ? 255
                  : 0;
      CairoSurfacePtr s(gdk_cairo_surface_create_from_pixbuf(pb.get(), factor_, nullptr));
      GdkCursor* cursor = gdk_cursor_new_from_surface(
          gtk_widget_get_display(link_), s.get(), static_cast<double>(device_.Px(c.hotX)) / factor_,
          static_cast<double>(device_.Px(c.hotY)) / factor_);
      gdk_window_set_cursor(linkWindow, cursor);
      if (cursor) g_object_unref(cursor);
    }
  }
}

// Tab and Shift+Tab visit the controls in the table's order (GTK would sort
// them by position); in the font list the selected face is focused without
// being chosen again; arrows move only within the size buttons, and leave
// the focus where it is anywhere else, as in the Windows window.
gboolean SettingsWindow::MoveFocus(GtkDirectionType dir) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
  auto inside = [&](GtkWidget* w) {
    return focus && (focus == w || gtk_widget_is_ancestor(focus, w));
  };
  if (dir != GTK_DIR_TAB_FORWARD && dir != GTK_DIR_TAB_BACKWARD) {
    for (int i = 0; i < 3; ++i)
      if (inside(sizes_[i])) return FALSE;  // the radio group moves among its buttons
    return TRUE;
  }
  std::vector<size_t> chain;  // the size buttons are one stop, as a group
  const auto& all = SettingsLayout();
  for (size_t i = 0; i < all.size(); ++i)
    if (TakesFocus(all[i]) && all[i].name != "optFontSiza(1)" && all[i].name != "optFontSiza(2)")
      chain.push_back(i);
  int at = -1;
  for (size_t k = 0; k < chain.size(); ++k) {
    const size_t i = chain[k];
    if (inside(byIndex_[i]) || (all[i].name == "optFontSiza(0)" &&
                                (inside(sizes_[0]) || inside(sizes_[1]) || inside(sizes_[2]))))
      at = static_cast<int>(k);
  }
  const int n = static_cast<int>(chain.size()), step = dir == GTK_DIR_TAB_FORWARD ? 1 : -1;
  for (int k = at < 0 ? (step > 0 ? 0 : n - 1) : at + step; k >= 0 && k < n; k += step) {
    GtkWidget* w = byIndex_[chain[static_cast<size_t>(k)]];
    if (w == sizes_[0]) {
      GtkWidget* target = sizes_[0];
      for (int i = 0; i < 3; ++i)
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(sizes_[i]))) target = sizes_[i];
      gtk_widget_grab_focus(target);
      return TRUE;
    }
    if (w == byIndex_[static_cast<size_t>(ControlIndex("lstFontList"))]) {
      FocusList();
      return TRUE;
    }
    if (gtk_widget_child_focus(w, dir)) return TRUE;
  }
  return FALSE;  // off either end: the window starts again from the other
}

void SettingsWindow::FocusList() {
  GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list_));
  if (!row) row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_), 0);
  if (row)
    gtk_widget_grab_focus(GTK_WIDGET(row));
  else
    gtk_widget_grab_focus(list_);
}

void SettingsWindow::PointerOverWindow(double rootX, double rootY) {
  // Labels and frames have no window of their own, so moves over them arrive
  // here too: the link turns blue only over bare window background.
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(window_), &ox, &oy);
  const double x = rootX - ox, y = rootY - oy;
  for (GtkWidget* w : byIndex_) {
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    int wx = 0, wy = 0;
    gtk_widget_translate_coordinates(w, window_, 0, 0, &wx, &wy);
    a.x = wx;
    a.y = wy;
    if (Contains(a, x, y)) return;
  }
  SetLinkColor(linkLabel_, 0, 0, 255);
}

void SettingsWindow::WriteGeometry() {
  if (!gtk_widget_get_realized(window_)) return;
  std::string out = "scale " + std::to_string(device_.dpi()) + " " + std::to_string(layout_.dpi()) +
                    " " + std::to_string(factor_) + "\n";
  GdkWindow* gw = gtk_widget_get_window(window_);
  out += "client " + std::to_string(gdk_window_get_width(gw) * factor_) + " " +
         std::to_string(gdk_window_get_height(gw) * factor_) + "\n";
  // A widget's place in the client area and its size, in device pixels.
  auto rect = [&](const char* what, const std::string& name, GtkWidget* w) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(w, window_, 0, 0, &x, &y);
    out += std::string(what) + " " + name + " " + std::to_string(x * factor_) + " " +
           std::to_string(y * factor_) + " " +
           std::to_string(gtk_widget_get_allocated_width(w) * factor_) + " " +
           std::to_string(gtk_widget_get_allocated_height(w) * factor_) + "\n";
  };
  const auto& all = SettingsLayout();
  for (size_t i = 0; i < all.size(); ++i) {
    rect("control", all[i].name, byIndex_[i]);
    // An option button's caption, placed by GTK after the round mark.
    if (GTK_IS_RADIO_BUTTON(byIndex_[i]))
      rect("caption", all[i].name, gtk_bin_get_child(GTK_BIN(byIndex_[i])));
  }
  out += "focus " + NameOf(gtk_window_get_focus(GTK_WINDOW(window_))) + "\n";
  // Replaced whole, so that a reader never sees half of it.
  if (Status st = DefaultEnv().WriteFileAtomically(geometryFile_, out); !st.ok())
    g_printerr("dovorez: %s\n", st.message().c_str());
}

void SettingsWindow::Build() {
  if (const char* g = std::getenv("DOVOREZ_DIALOG_GEOMETRY")) geometryFile_ = g;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, "dovorez-settings");
  gtk_window_set_title(GTK_WINDOW(window_), kSettingCaption);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
  g_signal_connect(window_, "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     gtk_main_quit();
                     return TRUE;
                   }),
                   nullptr);
  css_.reset(gtk_css_provider_new());
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                            GTK_STYLE_PROVIDER(css_.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_realize(window_);  // its scale factor is the monitor's from now on
  MeasureScale();
  pickerFont_ = raster_->OpenFont(LoadResString(kStrDefaultFace),
                                  FontPoints(kControlFontPoints, device_), device_.dpi());
  model_ = std::make_unique<SettingsModel>(g_, DefaultEnv(), messages_, store_, *pickerFont_,
                                           ThemeColors(window_), device_);
  model_->Load(EnumerateFonts());

  fixed_ = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  gtk_widget_add_events(window_, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK);
  g_signal_connect(window_, "motion-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventMotion* ev, gpointer self) -> gboolean {
                     static_cast<SettingsWindow*>(self)->PointerOverWindow(ev->x_root, ev->y_root);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "enter-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* ev, gpointer self) -> gboolean {
                     static_cast<SettingsWindow*>(self)->PointerOverWindow(ev->x_root, ev->y_root);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(fixed_, "focus",
                   G_CALLBACK(+[](GtkWidget*, GtkDirectionType dir, gpointer self) -> gboolean {
                     return static_cast<SettingsWindow*>(self)->MoveFocus(dir);
                   }),
                   this);
  for (const Control& c : SettingsLayout()) byIndex_.push_back(Make(c));
  version_ = gtk_label_new(model_->versionLine().c_str());
  ApplyScale();

  if (model_->selectedFont() >= 0)
    gtk_list_box_select_row(GTK_LIST_BOX(list_), gtk_list_box_get_row_at_index(
                                                     GTK_LIST_BOX(list_), model_->selectedFont()));
  gtk_toggle_button_set_active(
      GTK_TOGGLE_BUTTON(sizes_[model_->selectedSize() >= 0 ? model_->selectedSize() : 3]), TRUE);
  loading_ = false;

  g_signal_connect(window_, "notify::scale-factor",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                     static_cast<SettingsWindow*>(self)->ApplyScale();
                   }),
                   this);
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-xft-dpi",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                     static_cast<SettingsWindow*>(self)->ApplyScale();
                   }),
                   this);
  g_signal_connect(fixed_, "size-allocate",
                   G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer self) {
                     static_cast<SettingsWindow*>(self)->ScheduleGeometry();
                   }),
                   this);
  g_signal_connect(window_, "set-focus", G_CALLBACK(+[](GtkWindow*, GtkWidget*, gpointer self) {
                     static_cast<SettingsWindow*>(self)->ScheduleGeometry();
                   }),
                   this);
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(entry_);
}

void SettingsWindow::Ok() {
  switch (model_->Ok(gtk_entry_get_text(GTK_ENTRY(entry_)))) {
    case SettingsModel::OkOutcome::kRefused:
      gtk_widget_grab_focus(entry_);
      break;
    case SettingsModel::OkOutcome::kSaved:
      gtk_main_quit();
      break;
    case SettingsModel::OkOutcome::kSaveFailed:
      std::fprintf(stderr, "dovorez: %s\n", model_->saveError().c_str());
      boxes_.Show(BoxStyle::kStopOk, kSettingCaption, model_->saveMessage());
      break;
  }
}

}  // namespace

int RunSettingsWindow(Globals& g, SettingsStore& store) {
  SettingsWindow w(g, store);
  w.Build();
  // Without any Japanese face every sample and question would be empty
  // boxes: say so once, in English, which every installed face can show.
  if (!JapaneseFaceInstalled())
    MessageBoxes().Show(BoxStyle::kExclamationOk, "DO Vorez", kNoJapaneseFaceNotice);
  gtk_main();
  return 0;
}

}  // namespace dovorez::gtk

namespace dovorez::gtk {

int RunSettingsMode(Globals g, const Settings& stored, SettingsStore& store) {
  // Nothing in the settings window needs a clean-up (a save replaces the
  // file atomically), so the signals' default action ends it at once, even
  // where a shell started it with SIGINT ignored.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
  if (const Status gui = Init(); !gui.ok()) {
    std::cerr << "dovorez: cannot open the settings window: " << gui.message() << ".\n";
    return 1;
  }
  g.settings = stored;
  return RunSettingsWindow(g, store);
}

void ReportStartProblem(const std::string& text, bool box, int wakeFd) {
  std::cerr << "dovorez: " << text << "\n";
  if (!box) return;
  pollfd woken{wakeFd, POLLIN, 0};
  if (wakeFd >= 0 && poll(&woken, 1, 0) > 0) return;  // told to end already
  if (const Status gui = Init(); !gui.ok()) {
    std::cerr << "dovorez: no box shown: " << gui.message() << ".\n";
    return;
  }
  MessageBoxes(wakeFd).Show(BoxStyle::kStopOk, "DO Vorez", text);
}

}  // namespace dovorez::gtk
