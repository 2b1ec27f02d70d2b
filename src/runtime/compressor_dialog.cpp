// The "select compressor" dialog as a GTK 3 modal dialog: a list of the
// usable encoders, OK and Cancel.
#include "runtime/compressor_dialog.h"

#include <gtk/gtk.h>

std::optional<std::string> ChooseCompressor(const std::vector<CaptureEncoderInfo>& encoders,
                                            const std::string& preselected)
{
    if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;

    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), "select compressor");
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);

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
        gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(list), encoders[i].name.c_str(), line.c_str());
        if (encoders[i].name == preselected) active = static_cast<int>(i);
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(list), active);
    gtk_box_pack_start(GTK_BOX(box), list, FALSE, FALSE, 0);

    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_set_sensitive(ok, active >= 0);
    gtk_widget_show_all(dialog);
    gtk_widget_grab_focus(ok);

    std::string chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        if (const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(list))) chosen = id;
    }
    gtk_widget_destroy(dialog);
    // Let the dialog leave the screen before the show window comes.
    while (gtk_events_pending()) gtk_main_iteration();
    return chosen;
}
