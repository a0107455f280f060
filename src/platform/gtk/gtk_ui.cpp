// GTK 3 message boxes and the settings window "DO Vorez Setting": native
// widgets placed from the layout table in a GtkFixed, the pickers showing the
// model's surfaces, fontconfig's faces in the font list, the file chooser
// with the two filters, and OK and Cancel through the settings model.
#include "platform/gtk/gtk_ui.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <array>
#include <memory>

#include "base/env.h"
#include "display/bitmap.h"
#include "display/sign.h"
#include "platform/freetype/fc_fonts.h"
#include "platform/freetype/ft_text.h"
#include "resources/strings.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/settings_model.h"

namespace dovorez::gtk {

bool Init() {
  static bool ok = gtk_init_check(nullptr, nullptr);
  return ok;
}

uint8_t MessageBoxes::Show(BoxStyle style, const std::string& caption, const std::string& text) {
  if (!Init()) return kIdOk;
  GtkMessageType type = style == BoxStyle::kStopOk  ? GTK_MESSAGE_ERROR
                        : style == BoxStyle::kPlain ? GTK_MESSAGE_OTHER
                                                    : GTK_MESSAGE_WARNING;
  GtkButtonsType buttons =
      style == BoxStyle::kExclamationYesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK;
  std::string body = text;
  for (size_t at; (at = body.find("\r\n")) != std::string::npos;) body.replace(at, 2, "\n");
  GtkWidget* d =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, buttons, "%s", body.c_str());
  gtk_window_set_title(GTK_WINDOW(d), caption.c_str());
  gtk_window_set_position(GTK_WINDOW(d), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(d), TRUE);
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
  int response = gtk_dialog_run(GTK_DIALOG(d));
  if (source && !wake.fired) g_source_remove(source);
  gtk_widget_destroy(d);
  while (gtk_events_pending()) gtk_main_iteration();
  return response == GTK_RESPONSE_YES ? kIdYes : response == GTK_RESPONSE_NO ? kIdNo : kIdOk;
}

namespace {

// A cairo surface over a core surface: both are 32-bit x,R,G,B words.
void PaintSurface(cairo_t* cr, PixelView v) {
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(v.data), CAIRO_FORMAT_RGB24, v.width, v.height,
      static_cast<int>(v.pitch * sizeof(Pixel)));
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(s);
}

// The program icon: the green lamp, twice its size.
GdkPixbuf* ProgramIcon() {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 32);
  const PixelView lamps = LampBitmap().view();
  guchar* px = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      Pixel p = lamps.Row(y / 2)[x / 2];
      guchar* q = px + y * stride + x * 3;
      q[0] = static_cast<guchar>(p >> 16);
      q[1] = static_cast<guchar>(p >> 8);
      q[2] = static_cast<guchar>(p);
    }
  return pb;
}

void SetLabelFont(GtkWidget* label, const std::string& face, double points) {
  PangoAttrList* attrs = pango_attr_list_new();
  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, face.c_str());
  pango_font_description_set_size(fd, static_cast<gint>(points * PANGO_SCALE));
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(fd));
  gtk_label_set_attributes(GTK_LABEL(label), attrs);
  pango_font_description_free(fd);
  pango_attr_list_unref(attrs);
}

void SetLabelColor(GtkWidget* label, guint16 r, guint16 g, guint16 b) {
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_foreground_new(r * 257, g * 257, b * 257));
  pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  gtk_label_set_attributes(GTK_LABEL(label), attrs);
}

class Chooser : public FileChooser {
 public:
  explicit Chooser(GtkWindow* parent) : parent_(parent) {}
  std::optional<std::string> Ask(const OpenFileRequest& r) override {
    GtkWidget* d = gtk_file_chooser_dialog_new(
        r.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
        "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    for (size_t i = 0; i < r.filters.size(); ++i) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, r.filters[i].label.c_str());
      gtk_file_filter_add_pattern(f, r.filters[i].pattern.c_str());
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

struct SettingsWindow {
  SettingsWindow(Globals& globals, SettingsStore& s)
      : g(globals), store(s), messages(boxes), raster(MakeFreeTypeRasteriser()) {
    pickerFont = raster->OpenFont(LoadResString(kStrDefaultFace), ControlFontPoints(g.lngTwipX),
                                  DotsPerInch(g.lngTwipY));
    model = std::make_unique<SettingsModel>(g, DefaultEnv(), messages, store, *pickerFont,
                                            SystemColors{});
  }

  Globals& g;
  SettingsStore& store;
  MessageBoxes boxes;
  Messages messages;
  std::unique_ptr<TextRasteriser> raster;
  std::unique_ptr<Font> pickerFont;
  std::unique_ptr<SettingsModel> model;

  GtkWidget* window = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* list = nullptr;
  GtkWidget* sample = nullptr;
  GtkWidget* link = nullptr;
  GtkWidget* linkLabel = nullptr;
  std::array<GtkWidget*, 2> colors{};
  GtkWidget* speed = nullptr;
  std::array<GtkWidget*, 3> sizes{};
  bool loading = true;

  // Frames are drawn behind their controls, which sit at the layout's pixels
  // in the window itself (a frame's own child area would move them by its
  // caption's height).
  void Place(GtkWidget* w, const Control& c, GtkWidget* fixed) {
    Rect r = WindowRectOf(c, g.lngTwipX, g.lngTwipY);
    if (c.width > 0) gtk_widget_set_size_request(w, r.right - r.left, r.bottom - r.top);
    gtk_fixed_put(GTK_FIXED(fixed), w, r.left, r.top);
  }

  void UpdateSample() { SetLabelFont(sample, model->sampleFace(), model->samplePoints()); }

  void Build() {
    model->Load(EnumerateFonts());
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), kSettingCaption);
    gtk_window_set_default_size(GTK_WINDOW(window), kSettingsWidth, kSettingsHeight);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    GdkPixbuf* icon = ProgramIcon();
    gtk_window_set_icon(GTK_WINDOW(window), icon);
    g_signal_connect(window, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                       gtk_main_quit();
                       return TRUE;
                     }),
                     nullptr);

    // Every control: (lngTwipX * 10) \ 15 points in string 50's face.
    GtkCssProvider* css = gtk_css_provider_new();
    std::string rule = "* { font-family: \"" + LoadResString(kStrDefaultFace) +
                       "\"; font-size: " + std::to_string(ControlFontPoints(g.lngTwipX)) + "pt; }";
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, kSettingsWidth, kSettingsHeight);
    gtk_container_add(GTK_CONTAINER(window), fixed);
    gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK);
    g_signal_connect(window, "motion-notify-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       auto* w = static_cast<SettingsWindow*>(self);
                       SetLabelColor(w->linkLabel, 0, 0, 255);
                       return FALSE;
                     }),
                     this);

    for (const Control& c : SettingsLayout()) {
      GtkWidget* w = nullptr;
      switch (c.kind) {
        case ControlKind::kLabel:
          w = gtk_label_new(c.caption.c_str());
          gtk_label_set_xalign(GTK_LABEL(w), 0);
          gtk_label_set_yalign(GTK_LABEL(w), 0);
          if (c.name == "lblFontStyle") sample = w;
          break;
        case ControlKind::kTextBox:
          entry = w = gtk_entry_new();
          gtk_entry_set_text(GTK_ENTRY(entry), model->initialPath().c_str());
          gtk_widget_set_name(entry, "txtFilePath");
          break;
        case ControlKind::kPictureButton:
          w = gtk_button_new_from_icon_name("document-open", GTK_ICON_SIZE_BUTTON);
          gtk_widget_set_name(w, "cmdFileOpen");
          g_signal_connect(w, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                             auto* s = static_cast<SettingsWindow*>(self);
                             Chooser chooser(GTK_WINDOW(s->window));
                             std::string path = s->model->Browse(chooser);
                             if (!path.empty())
                               gtk_entry_set_text(GTK_ENTRY(s->entry), path.c_str());
                           }),
                           this);
          break;
        case ControlKind::kListBox: {
          list = gtk_list_box_new();
          gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
          for (const std::string& name : model->fonts().entries) {
            GtkWidget* row = gtk_label_new(name.c_str());
            gtk_label_set_xalign(GTK_LABEL(row), 0);
            gtk_list_box_insert(GTK_LIST_BOX(list), row, -1);
          }
          g_signal_connect(list, "row-selected",
                           G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, gpointer self) {
                             auto* s = static_cast<SettingsWindow*>(self);
                             if (!row || s->loading) return;
                             s->model->FontClick(gtk_list_box_row_get_index(row));
                             s->UpdateSample();
                           }),
                           this);
          w = gtk_scrolled_window_new(nullptr, nullptr);
          gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w), GTK_POLICY_NEVER,
                                         GTK_POLICY_AUTOMATIC);
          gtk_container_add(GTK_CONTAINER(w), list);
          break;
        }
        case ControlKind::kFrame:
          w = gtk_frame_new(c.caption.c_str());
          break;
        case ControlKind::kPictureBox:
          if (c.name == "picIcon") {
            w = gtk_image_new_from_pixbuf(icon);
            break;
          }
          w = gtk_drawing_area_new();
          gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK);
          gtk_widget_set_name(w, c.name.c_str());
          if (c.name == "picSpeed")
            speed = w;
          else
            colors[c.name == "picColorType(0)" ? 0 : 1] = w;
          g_signal_connect(
              w, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer self) -> gboolean {
                auto* s = static_cast<SettingsWindow*>(self);
                PaintSurface(cr, widget == s->speed
                                     ? s->model->speedPicker()
                                     : s->model->colorPicker(widget == s->colors[0] ? 0 : 1));
                return TRUE;
              }),
              this);
          g_signal_connect(
              w, "button-press-event",
              G_CALLBACK(+[](GtkWidget* widget, GdkEventButton* ev, gpointer self) -> gboolean {
                auto* s = static_cast<SettingsWindow*>(self);
                if (widget == s->speed)
                  s->model->SpeedClick(ev->x);
                else
                  s->model->ColorClick(widget == s->colors[0] ? 0 : 1, ev->x);
                gtk_widget_queue_draw(widget);
                return TRUE;
              }),
              this);
          break;
        case ControlKind::kOptionButton: {
          int i = c.name[12] - '0';
          w = sizes[i] = gtk_radio_button_new_with_label_from_widget(
              i == 0 ? nullptr : GTK_RADIO_BUTTON(sizes[0]), c.caption.c_str());
          g_object_set_data(G_OBJECT(w), "index", GINT_TO_POINTER(i));
          g_signal_connect(
              w, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer self) {
                auto* s = static_cast<SettingsWindow*>(self);
                if (!gtk_toggle_button_get_active(b)) return;
                s->model->SizeClick(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "index")));
                s->UpdateSample();
              }),
              this);
          break;
        }
        case ControlKind::kButton: {
          w = gtk_button_new_with_label(c.caption.c_str());
          bool ok = c.name == "cmdButton(1)";
          gtk_widget_set_name(w, ok ? "OK" : "Cancel");
          g_signal_connect(w, "clicked",
                           ok ? G_CALLBACK(+[](GtkButton*, gpointer self) {
                             static_cast<SettingsWindow*>(self)->Ok();
                           })
                              : G_CALLBACK(+[](GtkButton*, gpointer) { gtk_main_quit(); }),
                           this);
          break;
        }
        case ControlKind::kLink:
          linkLabel = gtk_label_new(c.caption.c_str());
          SetLabelColor(linkLabel, 0, 0, 255);
          link = w = gtk_event_box_new();
          gtk_container_add(GTK_CONTAINER(link), linkLabel);
          gtk_widget_add_events(link, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
          g_signal_connect(link, "motion-notify-event",
                           G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                             SetLabelColor(static_cast<SettingsWindow*>(self)->linkLabel, 255, 0,
                                           255);
                             return TRUE;
                           }),
                           this);
          g_signal_connect(link, "button-press-event",
                           G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                             auto* s = static_cast<SettingsWindow*>(self);
                             gtk_show_uri_on_window(GTK_WINDOW(s->window),
                                                    gtk_label_get_text(GTK_LABEL(s->linkLabel)),
                                                    GDK_CURRENT_TIME, nullptr);
                             return TRUE;
                           }),
                           this);
          g_signal_connect(link, "realize", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                             GdkCursor* hand =
                                 gdk_cursor_new_from_name(gtk_widget_get_display(w), "pointer");
                             gdk_window_set_cursor(gtk_widget_get_window(w), hand);
                             if (hand) g_object_unref(hand);
                           }),
                           nullptr);
          break;
      }
      Place(w, c, fixed);
    }
    // The version line, drawn at (56, 248) in the window's own font.
    GtkWidget* version = gtk_label_new(model->strVersion().c_str());
    SetLabelFont(version, LoadResString(kStrDefaultFace), kVersionFontPoints);
    gtk_fixed_put(GTK_FIXED(fixed), version, kVersionX, kVersionY);
    g_object_unref(icon);

    for (int i = 0; i < 2; ++i)
      gtk_widget_set_size_request(colors[i], kColorPickerWidth, kColorPickerHeight);
    gtk_widget_set_size_request(speed, kSpeedPickerWidth, kSpeedPickerHeight);
    if (model->selectedFont() >= 0)
      gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(
                                                      GTK_LIST_BOX(list), model->selectedFont()));
    if (model->selectedSize() >= 0)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sizes[model->selectedSize()]), TRUE);
    else {  // a stored size with no button: none of the three shows as chosen
      for (GtkWidget* b : sizes) gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(b), TRUE);
    }
    loading = false;
    UpdateSample();
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(entry);
  }

  void Ok() {
    switch (model->Ok(gtk_entry_get_text(GTK_ENTRY(entry)))) {
      case SettingsModel::OkOutcome::kRefused:
        gtk_widget_grab_focus(entry);
        break;
      case SettingsModel::OkOutcome::kSaved:
        gtk_main_quit();
        break;
      case SettingsModel::OkOutcome::kSaveFailed:
        boxes.Show(BoxStyle::kStopOk, kSettingCaption, model->saveError());
        break;
    }
  }
};

}  // namespace

int RunSettingsWindow(Globals& g, SettingsStore& store) {
  SettingsWindow w(g, store);
  w.Build();
  gtk_main();
  gtk_widget_destroy(w.window);
  while (gtk_events_pending()) gtk_main_iteration();
  return 0;
}

}  // namespace dovorez::gtk
