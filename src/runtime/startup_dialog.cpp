// The start-up dialog as a GTK 3 modal dialog: the mode list, "full screen"
// (checked) and "Create AVI" (unchecked), OK and Cancel, and the credits.
// GTK is initialised only when the dialog is really shown.
#include "runtime/startup_dialog.h"

#include "runtime/capture.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kCredits =
    "MIRAVELD\n\n"
    "a real-time demo\n\n"
    "code, script\n"
    "and music\n"
    "gRELTOVa";

// The answers the command line gives in place of the dialog.
void ApplyDialogPresets()
{
    const PlayOptions& options = gPlayer.options;
    gDisplay.displayWidth = options.modeWidth;
    gDisplay.displayHeight = options.modeHeight;
    gDisplay.displayDepth = options.modeDepth;
    gDisplay.fullScreen = options.fullScreen.value_or(true) ? 1 : 0;
    gDisplay.captureAvi = !options.recordFile.empty() || !options.pngDir.empty() ? 1 : 0;
}

// Shows the dialog; returns false on Cancel (also Escape and the close box).
bool ShowDialog()
{
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr,
                     "miraveld: cannot show the start-up dialog: no display (--no-dialog or --headless play "
                     "without it)\n");
        std::exit(1);
    }
    EnumerateModes();

    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), "MIRAVELD by gRELTOVa");
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);

    GtkWidget* credits = gtk_label_new(kCredits);
    gtk_label_set_justify(GTK_LABEL(credits), GTK_JUSTIFY_CENTER);
    gtk_grid_attach(GTK_GRID(grid), credits, 0, 0, 1, 4);

    GtkWidget* label = gtk_label_new("video mode ");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_grid_attach(GTK_GRID(grid), label, 1, 0, 1, 1);

    GtkWidget* modes = gtk_combo_box_text_new();
    for (const DisplayMode& mode : gDisplay.modeList) {
        std::string line = std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                           std::to_string(mode.bitsPerPixel);
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(modes), line.c_str());
    }
    if (!gDisplay.modeList.empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(modes), 0);
    gtk_grid_attach(GTK_GRID(grid), modes, 1, 1, 1, 1);

    GtkWidget* fullScreen = gtk_check_button_new_with_label("full screen");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(fullScreen), TRUE);
    gtk_grid_attach(GTK_GRID(grid), fullScreen, 1, 2, 1, 1);

    GtkWidget* createAvi = gtk_check_button_new_with_label("Create AVI");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(createAvi), FALSE);
    gtk_grid_attach(GTK_GRID(grid), createAvi, 1, 3, 1, 1);

    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_show_all(dialog);
    // Enter on the focused default button accepts, as in the original dialog.
    gtk_widget_grab_focus(ok);

    bool accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    if (accepted) {
        int selected = gtk_combo_box_get_active(GTK_COMBO_BOX(modes));
        gDisplay.captureAvi = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(createAvi)) ? 1 : 0;
        gDisplay.fullScreen = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(fullScreen)) ? 1 : 0;
        // With nothing selected the display settings stay as they are.
        if (selected >= 0 && static_cast<std::size_t>(selected) < gDisplay.modeList.size()) {
            const DisplayMode& mode = gDisplay.modeList[static_cast<std::size_t>(selected)];
            gDisplay.displayWidth = mode.width;
            gDisplay.displayHeight = mode.height;
            gDisplay.displayDepth = mode.bitsPerPixel;
        }
    }
    gtk_widget_destroy(dialog);
    // Let the dialog leave the screen before the show window comes.
    while (gtk_events_pending()) gtk_main_iteration();
    return accepted;
}

}  // namespace

void RunStartupDialog()
{
    const PlayOptions& options = gPlayer.options;
    if (options.noDialog || !options.pngDir.empty() || IsHeadless()) {
        ApplyDialogPresets();
    } else if (!ShowDialog()) {
        std::exit(0);
    }
    // PNG frames alone need no video file.
    if (gDisplay.captureAvi && (!options.recordFile.empty() || options.pngDir.empty())) CaptureSetup();
}
