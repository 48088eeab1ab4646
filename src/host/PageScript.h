#pragma once
// The page script: JavaScript run by QJSEngine, in which the control is the global object `player`
// (its methods, properties and events are those of the control's automation interface, looked up by
// name when used), `window` offers close(), setTimeout() and clearTimeout(), and `console.log` prints.
// Every event and every script error is reported through the output function, one line each.
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/com/Variant.h"

class ControlSite;
class QTimer;

// The script's view of the control and of the page's window (exposed to JavaScript).
class ScriptBridge final : public QObject {
    Q_OBJECT
  public:
    ScriptBridge(ControlSite* site, std::function<void(const QString&)> output, std::function<void()> close);
    ~ScriptBridge() override;

    // {id, kind: "method" | "property" | "event", name} for a member of the control, else null.
    Q_INVOKABLE QJSValue member(const QString& name);
    // {value} or {error, number, message}.
    Q_INVOKABLE QJSValue invoke(int id, int flags, const QJSValue& args);
    Q_INVOKABLE void setEventDispatcher(const QJSValue& fn) { dispatcher_ = fn; }
    Q_INVOKABLE void reportError(const QJSValue& error);
    Q_INVOKABLE void log(const QString& text);
    Q_INVOKABLE void closeWindow();
    Q_INVOKABLE int startTimer(const QJSValue& fn, int ms);
    Q_INVOKABLE void stopTimer(int id);

    void SetEngine(QJSEngine* engine) { engine_ = engine; }
    // Delivers an event of the control to the script's handlers, synchronously.
    void DispatchEvent(const QString& name, const std::vector<platform::Variant>& args);
    void StopAll();

  private:
    QJSValue ToScript(const platform::Variant& v);
    ControlSite* site_;
    QJSEngine* engine_ = nullptr;
    std::function<void(const QString&)> output_;
    std::function<void()> close_;
    QJSValue dispatcher_;
    QHash<int, QTimer*> timers_;
    int nextTimer_ = 1;
};

class PageScript {
  public:
    PageScript(ControlSite* site, std::function<void(const QString&)> output, std::function<void()> close);
    ~PageScript();
    // Runs the script's top level; false when it threw (the error has been reported).
    bool Run(const QString& source, const QString& fileName);
    // Stops the script's timers and lets go of its handlers (before the control goes).
    void Stop();
    QJSEngine& Engine() { return *engine_; }

    // "script error: file:line: message" for a thrown value.
    static QString ErrorLine(const QJSValue& error);

  private:
    ControlSite* site_;
    std::unique_ptr<ScriptBridge> bridge_;
    std::unique_ptr<QJSEngine> engine_;
};
