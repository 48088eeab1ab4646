#pragma once
// The save dialog of the platform, behind an interface that tests replace.
#include <QString>

class QWidget;

namespace platform {

struct SaveFileDialogOptions {
    QString filter;            // Qt filter text, e.g. "Avi Files (*.avi)"
    QString defaultSuffix;     // appended when the user types a name without one, e.g. "avi"
    QString initialName;       // empty: none
    bool overwritePrompt = true;
};

class ISaveFileDialog {
public:
    virtual ~ISaveFileDialog() = default;
    // Asks the user for a file to save to; true and *chosen set when the user confirmed.
    virtual bool Ask(QWidget* owner, const SaveFileDialogOptions& options, QString* chosen) = 0;
};

// The dialog in use: Qt's QFileDialog unless a test installed another one (null restores Qt's).
ISaveFileDialog& SaveFileDialog();
void SetSaveFileDialog(ISaveFileDialog* dialog);

}  // namespace platform
