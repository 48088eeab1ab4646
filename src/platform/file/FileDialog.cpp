/*
 * Lends out the save dialog through one process-wide atomic pointer: null selects the built-in Qt
 * object, otherwise calls go to the installed one. The pointer is not owned, so an installed
 * dialog has to outlive its use.
 */
#include "platform/file/FileDialog.h"

#include <QFileDialog>
#include <QStringList>
#include <atomic>

namespace platform {
namespace {

class QtSaveFileDialog final : public ISaveFileDialog {
public:
    bool Ask(QWidget* owner, const SaveFileDialogOptions& options, QString* chosen) override {
        QFileDialog dialog(owner, QString(), QString(), options.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(options.defaultSuffix);
        if (!options.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!options.initialName.isEmpty()) dialog.selectFile(options.initialName);
        // `*chosen` is written only after both checks below, so a cancelled dialog leaves the
        // caller's string untouched.
        if (dialog.exec() != QDialog::Accepted) return false;
        QStringList files = dialog.selectedFiles();
        if (files.isEmpty() || files.first().isEmpty()) return false;
        *chosen = files.first();
        return true;
    }
};

QtSaveFileDialog g_qtDialog;
std::atomic<ISaveFileDialog*> g_dialog{nullptr};

}  // namespace

ISaveFileDialog& SaveFileDialog() {
    ISaveFileDialog* d = g_dialog.load();
    return d ? *d : g_qtDialog;
}

void SetSaveFileDialog(ISaveFileDialog* dialog) { g_dialog.store(dialog); }

}  // namespace platform
