#pragma once
// Localised strings: one string table per language (1033 English, 1042 Korean, 1049 Russian) under the
// same ids, the current language chosen by g_LanguageId, and no fallback to another language.
#include <QString>
#include <cstdint>

#include "platform/ui/MessageBox.h"

class QWidget;

// The language every lookup uses; 1033 until the module starts.
extern uint16_t g_LanguageId;
// 1 when the language at module start was 1042, 2 for 1049, else 0; set once at module start.
extern int32_t g_LanguageIndex;

// The language index (0 English, 1 Korean, 2 Russian) of a language id; any other id gives 0.
int LanguageIndexOf(uint16_t languageId);

// Makes `languageId` the current language: the string tables' and the platform's own dialogs' (file
// dialogs, message-box buttons), whose Korean and Russian texts come from Qt's translations of its base
// library where they are installed. Needs the application object for the latter; without one only the
// string tables change.
void SetCurrentLanguage(uint16_t languageId);

// Loads entry `id` of the current language into `target`: 1 and the whole target replaced on success;
// 0 and the target unchanged when the language has no such entry or the entry is empty.
int LoadLangString(QString& target, int id);
// Looks up `id` in the table of a given language, without touching the current one (tests, tools).
bool LookUpLangString(uint16_t languageId, int id, QString& target);

// A modal message box with the text of `id` (empty when the entry is missing) and the platform's style
// flags; returns the id of the button pressed.
int MessageBoxById(int id, uint32_t flags, QWidget* owner = nullptr);

struct DialogTextItem {
    int controlId;
    int stringId;
};

// Sets the text of each listed child of `dialog` that exists to its string. A child whose string is
// missing keeps its text. Always 0.
int LocalizeDialogItems(QWidget* dialog, const DialogTextItem* items, int count);
