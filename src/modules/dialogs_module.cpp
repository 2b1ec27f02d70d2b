// The dialogs module: the start-up dialog and the "select compressor" dialog
// as GTK 3 modal dialogs with the original items and texts. GTK connects to
// the display only when a dialog is really asked for.
#include "platform/dialogs_module.h"

#include <gtk/gtk.h>

namespace {

// Credits shown in the start-up dialog. Each "\n" starts a new label line, and the label centres
// the lines.
constexpr const char* kCredits =
    "MIRAVELD\n\n"
    "a real-time demo\n\n"
    "code, script\n"
    "and music\n"
    "gRELTOVa";

// gtk_init_check, unlike gtk_init, returns false rather than ending the program when no display
// can be opened. Null argc and argv leave the command line untouched.
bool OpenDisplay()
{
    return gtk_init_check(nullptr, nullptr);
}

// A modal, centred, fixed-size dialog titled `title`.
GtkWidget* NewDialog(const char* title)
{
    // The dialog gets no buttons here. RunDialog adds them after the caller has filled the content
    // area, and CloseDialog destroys the dialog afterwards.
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    return dialog;
}

// Adds OK (the default, focused: Enter accepts, as in the original dialogs)
// and Cancel, shows the dialog and runs it; true for OK.
bool RunDialog(GtkWidget* dialog, bool canAccept)
{
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // With canAccept false, OK is greyed out, so only Cancel or closing the window can end the
    // dialog. AskCompressor passes false when it has no encoder to offer.
    gtk_widget_set_sensitive(ok, canAccept);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(ok);
    // gtk_dialog_run blocks in a nested main loop until a response arrives. Closing the window
    // gives GTK_RESPONSE_DELETE_EVENT, which yields false just like Cancel.
    return gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
}

void CloseDialog(GtkWidget* dialog)
{
    // Destroying the dialog frees its child widgets, so callers must read their values before
    // calling this.
    gtk_widget_destroy(dialog);
    // Let the dialog leave the screen before the show window comes.
    while (gtk_events_pending()) gtk_main_iteration();
}

// On OK, fills `answer` from the widgets and returns true. On cancel, `answer` is left untouched.
// The credits take column 0, and the four controls stack in rows 0 to 3 of column 1.
bool AskStartup(std::span<const std::string> modes, StartupDialogAnswer& answer)
{
    GtkWidget* dialog = NewDialog("MIRAVELD by gRELTOVa");
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 10);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);

    GtkWidget* credits = gtk_label_new(kCredits);
    gtk_label_set_justify(GTK_LABEL(credits), GTK_JUSTIFY_CENTER);
    // A height of 4 lets the credits span all four control rows beside them.
    gtk_grid_attach(GTK_GRID(grid), credits, 0, 0, 1, 4);

    GtkWidget* label = gtk_label_new("video mode ");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_grid_attach(GTK_GRID(grid), label, 1, 0, 1, 1);

    GtkWidget* modeList = gtk_combo_box_text_new();
    for (const std::string& mode : modes) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(modeList), mode.c_str());
    // With an empty list nothing is made active, so an accepted dialog gives answer.mode -1,
    // gtk_combo_box_get_active's "none" value.
    if (!modes.empty()) gtk_combo_box_set_active(GTK_COMBO_BOX(modeList), 0);
    gtk_grid_attach(GTK_GRID(grid), modeList, 1, 1, 1, 1);

    GtkWidget* fullScreen = gtk_check_button_new_with_label("full screen");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(fullScreen), TRUE);
    gtk_grid_attach(GTK_GRID(grid), fullScreen, 1, 2, 1, 1);

    GtkWidget* createAvi = gtk_check_button_new_with_label("Create AVI");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(createAvi), FALSE);
    gtk_grid_attach(GTK_GRID(grid), createAvi, 1, 3, 1, 1);

    bool accepted = RunDialog(dialog, true);
    if (accepted) {
        // The widgets are read before CloseDialog destroys them.
        answer.mode = gtk_combo_box_get_active(GTK_COMBO_BOX(modeList));
        answer.fullScreen = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(fullScreen));
        answer.createAvi = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(createAvi));
    }
    CloseDialog(dialog);
    return accepted;
}

// Returns the name of the chosen encoder, or an empty string on cancel. For example, with encoders
// a, b, c and preselected "b", row 1 starts selected; with "z", row 0; with no encoders, -1, and
// OK stays disabled.
std::string AskCompressor(std::span<const CaptureEncoderInfo> encoders, const std::string& preselected)
{
    GtkWidget* dialog = NewDialog("select compressor");
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 10);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box);
    GtkWidget* label = gtk_label_new("Compressor:");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);

    // Each line is the encoder's long name with the name --codec takes.
    GtkWidget* list = gtk_combo_box_text_new();
    int active = encoders.empty() ? -1 : 0;
    for (std::size_t i = 0; i < encoders.size(); ++i) {
        std::string line = encoders[i].description + " (" + encoders[i].name + ")";
        // The name is stored as the row's id, so the answer comes from the id and not from the
        // shown line.
        gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(list), encoders[i].name.c_str(), line.c_str());
        // If several encoders share the preselected name, the last of them is selected.
        if (encoders[i].name == preselected) active = static_cast<int>(i);
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(list), active);
    gtk_box_pack_start(GTK_BOX(box), list, FALSE, FALSE, 0);

    std::string chosen;
    if (RunDialog(dialog, active >= 0)) {
        // gtk_combo_box_get_active_id returns null when no row is active, which leaves `chosen`
        // empty.
        if (const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(list))) chosen = id;
    }
    CloseDialog(dialog);
    return chosen;
}

// Aggregate initialisation is positional, so these functions must follow DialogsModule's member
// order.
constexpr DialogsModule kTable{OpenDisplay, AskStartup, AskCompressor};

}  // namespace

// The C linkage and default visibility export this lookup under an unmangled name. The table it
// points to has static storage and lives as long as the program.
extern "C" __attribute__((visibility("default"))) const DialogsModule* MiraveldDialogsModule()
{
    return &kTable;
}
