/*
 * Supplies localised text by numeric id and keeps Qt's own texts in the same language. A lookup
 * goes from the current language id to that language's table, which is read from an embedded
 * resource on first use and then kept for the life of the process. Switching language only changes
 * the id and swaps the installed Qt translator, so text already placed in controls stays until it
 * is set again.
 */
#include "ui/LangString.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/ui/Window.h"

uint16_t g_LanguageId = 1033;
int32_t g_LanguageIndex = 0;

namespace {

using Table = std::unordered_map<int, QString>;

// Reads one table: "id<TAB>text" per line, '#' lines are comments; "\n" and "\\" are the only escapes.
Table ReadTable(uint16_t languageId) {
    Table t;
    QFile f(QStringLiteral(":/strings/%1.txt").arg(languageId));
    // A resource that cannot be opened yields an empty table, so every lookup in that language
    // reports a missing string.
    if (!f.open(QIODevice::ReadOnly)) return t;
    const QString all = QString::fromUtf8(f.readAll());
    for (const QString& line : all.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        qsizetype tab = line.indexOf(u'\t');
        // Skips lines with no tab or with nothing before it.
        if (tab <= 0) continue;
        bool ok = false;
        int id = line.left(tab).toInt(&ok);
        if (!ok) continue;
        QString raw = line.mid(tab + 1);
        if (raw.endsWith(u'\r')) raw.chop(1);
        QString text;
        text.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // Both characters are consumed together, so a doubled backslash followed by n gives a
            // backslash and an n, not a line break. A lone backslash at the end is kept.
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                QChar c = raw[++i];
                text += c == u'n' ? QChar(u'\n') : c;
            } else {
                text += raw[i];
            }
        }
        // When an id occurs twice, the later line wins.
        t[id] = text;
    }
    return t;
}

// The lock covers both the search and the first read, so a table is loaded once even when threads
// race. The returned pointer stays valid after unlocking because map nodes do not move and tables
// are not changed once stored. An empty table from a failed read is kept too and not retried.
const Table* TableFor(uint16_t languageId) {
    static std::mutex m;
    static std::map<uint16_t, Table> tables;
    if (languageId != 1033 && languageId != 1042 && languageId != 1049) return nullptr;
    std::lock_guard<std::mutex> lock(m);
    auto it = tables.find(languageId);
    if (it == tables.end()) it = tables.emplace(languageId, ReadTable(languageId)).first;
    return &it->second;
}

}  // namespace

void SetCurrentLanguage(uint16_t languageId) {
    g_LanguageId = languageId;
    // One translator of the platform's texts per process, replaced when the language changes.
    static std::unique_ptr<QTranslator> installed;
    static QString installedName;
    if (!QCoreApplication::instance()) return;
    // Other languages get no translator, as Qt's built-in texts are English.
    const QString name = languageId == 1042 ? QStringLiteral("qtbase_ko")
                         : languageId == 1049 ? QStringLiteral("qtbase_ru")
                                              : QString();
    if (installed && name == installedName) return;
    // The translator must be removed from the application before it is destroyed.
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    installedName.clear();
    if (name.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>();
    // On failure the name stays cleared, so a later call for the same language tries again.
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(translator.get());
    // installTranslator does not take ownership, so the static pointer has to keep the object
    // alive while it is installed.
    installed = std::move(translator);
    installedName = name;
}

int LanguageIndexOf(uint16_t languageId) {
    switch (languageId) {
        case 1042: return 1;
        case 1049: return 2;
        default: return 0;
    }
}

bool LookUpLangString(uint16_t languageId, int id, QString& target) {
    const Table* t = TableFor(languageId);
    if (!t) return false;
    auto it = t->find(id);
    // An empty entry counts as missing, and target is written only after this check.
    if (it == t->end() || it->second.isEmpty()) return false;
    target = it->second;
    return true;
}

int LoadLangString(QString& target, int id) { return LookUpLangString(g_LanguageId, id, target) ? 1 : 0; }

int MessageBoxById(int id, uint32_t flags, QWidget* owner) {
    QString text;
    LoadLangString(text, id);
    return platform::ShowMessageBox(owner, text, flags);
}

int LocalizeDialogItems(QWidget* dialog, const DialogTextItem* items, int count) {
    if (!dialog || !items) return 0;
    for (int i = 0; i < count; ++i) {
        QWidget* child = platform::GetDlgItem(dialog, items[i].controlId);
        // An id with no matching control is skipped and the rest are still processed.
        if (!child) continue;
        // A missing string leaves the control's text as it was (never the previous entry's text).
        QString text;
        if (LoadLangString(text, items[i].stringId)) platform::SetWindowText(child, text);
    }
    return 0;
}
