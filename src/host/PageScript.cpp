/*
 * Runs a page script in a QJSEngine and gives it the hosted control as a `player` object. A use of
 * `player` goes through a script proxy to ScriptBridge, where member() looks the name up and
 * invoke() converts the arguments, calls the control and converts the result. Events take the
 * opposite path, from the site's handler through DispatchEvent() to the functions the script
 * connected. Errors end as output lines made by ErrorLine(). Stop() must cut the event handler and
 * the timers before the engine is destroyed.
 */
#include "host/PageScript.h"

#include <QTimer>
#include <cmath>
#include <limits>

#include "host/ControlSite.h"

using namespace platform;

namespace {

// Builds `player` over the bridge: a proxy that looks every name up in the control when it is used.
const char* kPlayerFactory = R"JS(
(function (bridge) {
    'use strict';
    var handlers = {};
    // The error names the page script's line that made the call, not this wrapper's.
    function fail(r) {
        var e = new Error(r.message);
        e.number = r.number;
        var frames = String(e.stack || '').split('\n');
        for (var i = 0; i < frames.length; ++i) {
            if (frames[i].indexOf('zelk-host:') >= 0) continue;
            var m = /@(.*):(\d+)$/.exec(frames[i]);
            if (m) {
                e.fileName = m[1];
                e.lineNumber = Number(m[2]);
                break;
            }
        }
        throw e;
    }
    function eventObject(name) {
        var key = name.toLowerCase();
        return {
            connect: function (fn) {
                if (typeof fn !== 'function') throw new TypeError(name + '.connect needs a function');
                (handlers[key] = handlers[key] || []).push(fn);
            },
            disconnect: function (fn) {
                var list = handlers[key] || [];
                var i = list.indexOf(fn);
                if (i >= 0) list.splice(i, 1);
            }
        };
    }
    bridge.setEventDispatcher(function (name, args) {
        var list = (handlers[name.toLowerCase()] || []).slice();
        for (var i = 0; i < list.length; ++i) {
            try {
                list[i].apply(null, args);
            } catch (e) {
                bridge.reportError(e);
            }
        }
    });
    return new Proxy({}, {
        get: function (target, name) {
            if (typeof name !== 'string') return undefined;
            var m = bridge.member(name);
            if (!m) return undefined;
            if (m.kind === 'event') return eventObject(m.name);
            if (m.kind === 'method') {
                return function () {
                    var r = bridge.invoke(m.id, 1, Array.prototype.slice.call(arguments));
                    if (r.error) fail(r);
                    return r.value;
                };
            }
            var r = bridge.invoke(m.id, 2, []);
            if (r.error) fail(r);
            return r.value;
        },
        set: function (target, name, value) {
            var m = typeof name === 'string' ? bridge.member(name) : null;
            if (!m || m.kind !== 'property')
                fail({ number: -2146827850, message: "Object doesn't support this property or method" });
            var r = bridge.invoke(m.id, 4, [value]);
            if (r.error) fail(r);
            return true;
        },
        has: function (target, name) {
            return typeof name === 'string' && bridge.member(name) !== null;
        }
    });
})
)JS";

// Builds the small `window` and `console` objects. A delay left out becomes 0, and
// console.log('a', 1) prints "a 1". None of these functions uses `this`, which is what lets the
// PageScript constructor publish the timer functions as globals too.
const char* kWindowFactory = R"JS(
(function (bridge) {
    'use strict';
    return {
        window: {
            close: function () { bridge.closeWindow(); },
            setTimeout: function (fn, ms) { return bridge.startTimer(fn, ms || 0); },
            clearTimeout: function (id) { bridge.stopTimer(id); }
        },
        console: {
            log: function () { bridge.log(Array.prototype.map.call(arguments, String).join(' ')); }
        }
    };
})
)JS";

}  // namespace

// The engine is handed over later by SetEngine(), so member() and DispatchEvent() check for it
// first.
ScriptBridge::ScriptBridge(ControlSite* site, std::function<void(const QString&)> output,
                           std::function<void()> close)
    : site_(site), output_(std::move(output)), close_(std::move(close)) {}

ScriptBridge::~ScriptBridge() {
    StopAll();
}

// Describes a name to the proxy as an object with id, kind and name, or returns null when the
// control has no such name. The proxy relies on exactly null: `in` compares with it. Methods and
// properties are tried before events, so they win if a name is both.
QJSValue ScriptBridge::member(const QString& name) {
    // Once the control is gone every name looks absent: reading one gives undefined, and assigning
    // one throws.
    if (!engine_ || !site_->Alive()) return QJSValue(QJSValue::NullValue);
    DISPID id = DISPID_UNKNOWN;
    if (Succeeded(site_->MemberId(name, &id))) {
        // An id can come without a description. Such a member is treated as a method, so reading
        // it gives a function and does not call the control yet, and it keeps the spelling the
        // script used.
        const FuncDesc* f = site_->Member(id);
        QJSValue m = engine_->newObject();
        m.setProperty(QStringLiteral("id"), id);
        m.setProperty(QStringLiteral("kind"), f && f->kind == MemberKind::Property
                                                  ? QStringLiteral("property")
                                                  : QStringLiteral("method"));
        m.setProperty(QStringLiteral("name"), f ? f->name : name);
        return m;
    }
    if (const FuncDesc* e = site_->Event(name)) {
        QJSValue m = engine_->newObject();
        m.setProperty(QStringLiteral("id"), e->id);
        m.setProperty(QStringLiteral("kind"), QStringLiteral("event"));
        m.setProperty(QStringLiteral("name"), e->name);
        return m;
    }
    return QJSValue(QJSValue::NullValue);
}

// Mirrors FromScript: Empty and undefined, Null and null stand for each other in both directions.
QJSValue ScriptBridge::ToScript(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
            return QJSValue(QJSValue::UndefinedValue);
        case VarType::Null:
            return QJSValue(QJSValue::NullValue);
        case VarType::I4:
            return QJSValue(v.LongValue());
        case VarType::R8:
            return QJSValue(v.DoubleValue());
        case VarType::Bool:
            return QJSValue(v.BoolValue());
        // A string variant may hold no string at all; the script then sees an empty one.
        case VarType::BStr:
            return QJSValue(v.StringValue() ? *v.StringValue() : QString());
    }
    return QJSValue(QJSValue::UndefinedValue);
}

namespace {

// A script value as a script host passes it: integral numbers as 32-bit integers, other numbers as
// doubles, null and undefined as null and empty.
bool FromScript(const QJSValue& v, Variant* out) {
    if (v.isUndefined()) {
        *out = Variant();
    } else if (v.isNull()) {
        *out = Variant::Null();
    } else if (v.isBool()) {
        *out = Variant::Bool(v.toBool());
    } else if (v.isNumber()) {
        // 5 and 5.0 become a Long, while 2.5, 2147483648 (one above the 32-bit maximum), NaN and
        // the infinities stay Double. The range is tested before the cast, because casting a
        // double that does not fit is undefined behaviour.
        double d = v.toNumber();
        if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max())
            *out = Variant::Long(static_cast<int32_t>(d));
        else
            *out = Variant::Double(d);
    } else if (v.isString()) {
        *out = Variant::String(v.toString());
    } else {
        // Objects, arrays and functions have no counterpart here; `out` is left untouched.
        return false;
    }
    return true;
}

}  // namespace

// Never throws into the script: the answer holds either `value`, or `error` with `number` and
// `message`, which the wrapper's fail() turns into an exception. The wrapper passes flags 1 for a
// call, 2 for a read and 4 for an assignment.
QJSValue ScriptBridge::invoke(int id, int flags, const QJSValue& args) {
    QJSValue r = engine_->newObject();
    auto error = [&](HRESULT hr, const QString& message) {
        r.setProperty(QStringLiteral("error"), true);
        r.setProperty(QStringLiteral("number"), hr);
        r.setProperty(QStringLiteral("message"), message);
        return r;
    };
    // Needed although member() checks too: a script can keep `var f = player.X` and call it long
    // after the lookup.
    if (!site_->Alive()) return error(E_UNEXPECTED, QStringLiteral("The control is gone"));
    std::vector<Variant> list;
    // All arguments are converted before the control is called, so one that cannot be converted,
    // such as `{}`, means no call is made at all.
    int n = args.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) {
        Variant v;
        if (!FromScript(args.property(static_cast<quint32>(i)), &v))
            return error(DISP_E_TYPEMISMATCH, QStringLiteral("Type mismatch"));
        list.push_back(v);
    }
    Variant result;
    ExcepInfo excep;
    HRESULT hr = site_->Invoke(id, static_cast<uint16_t>(flags), list, &result, &excep);
    // DISP_E_EXCEPTION says only that the member raised an error; the error's own code is in
    // `excep`, and that is what the script finds as `number`.
    if (Failed(hr)) return error(hr == DISP_E_EXCEPTION ? excep.scode : hr, DispatchErrorText(hr, excep));
    r.setProperty(QStringLiteral("value"), ToScript(result));
    return r;
}

void ScriptBridge::reportError(const QJSValue& error) {
    output_(PageScript::ErrorLine(error));
}

void ScriptBridge::log(const QString& text) {
    output_(text);
}

// The bridge is the context object of the delayed call, so a close still pending when the bridge
// is destroyed is dropped.
void ScriptBridge::closeWindow() {
    // Never close in the middle of a call into the control: the window goes from the event loop.
    QTimer::singleShot(0, this, [this] { close_(); });
}

// Returns the id for clearTimeout(), or 0 when `fn` is not callable and no timer was started.
int ScriptBridge::startTimer(const QJSValue& fn, int ms) {
    if (!fn.isCallable()) return 0;
    int id = nextTimer_++;
    auto* t = new QTimer(this);
    t->setSingleShot(true);
    QJSValue callback = fn;
    connect(t, &QTimer::timeout, this, [this, id, callback]() mutable {
        // The timer is taken off the list before the callback runs, so the callback may start new
        // timers, and clearing its own id does nothing.
        stopTimer(id);
        QJSValue r = callback.call();
        if (r.isError()) output_(PageScript::ErrorLine(r));
    });
    timers_.insert(id, t);
    // A negative delay counts as 0. Even then the callback waits for the event loop and never runs
    // inside setTimeout().
    t->start(ms < 0 ? 0 : ms);
    return id;
}

// An unknown or already fired id is ignored. deleteLater() is needed because this also runs from
// the timer's own timeout signal, where deleting the sender at once would pull it away in
// mid-emission.
void ScriptBridge::stopTimer(int id) {
    if (QTimer* t = timers_.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

// Timers can be deleted directly here, as one that is firing has already left the list. Dropping
// the dispatcher means that later events are printed but reach no script function.
void ScriptBridge::StopAll() {
    for (QTimer* t : timers_) delete t;
    timers_.clear();
    dispatcher_ = QJSValue();
}

// The event is printed before the script sees it and even if nothing is connected, so its line
// comes ahead of whatever the handlers log.
void ScriptBridge::DispatchEvent(const QString& name, const std::vector<Variant>& args) {
    QStringList shown;
    for (const Variant& a : args) shown << a.Describe();
    output_(QStringLiteral("event %1(%2)").arg(name, shown.join(QStringLiteral(", "))));
    if (!engine_ || !dispatcher_.isCallable()) return;
    // The arguments travel as one array, which the script's dispatcher spreads over each handler's
    // parameters.
    QJSValue list = engine_->newArray(static_cast<uint>(args.size()));
    for (size_t i = 0; i < args.size(); ++i) list.setProperty(static_cast<quint32>(i), ToScript(args[i]));
    // Exceptions thrown by handlers are caught and reported inside the dispatcher, one by one, so
    // an error here comes from the dispatcher itself.
    QJSValue r = dispatcher_.call({QJSValue(name), list});
    if (r.isError()) output_(PageScript::ErrorLine(r));
}

PageScript::PageScript(ControlSite* site, std::function<void(const QString&)> output,
                       std::function<void()> close)
    : site_(site),
      bridge_(std::make_unique<ScriptBridge>(site, std::move(output), std::move(close))),
      engine_(std::make_unique<QJSEngine>()) {
    bridge_->SetEngine(engine_.get());
    QJSValue bridge = engine_->newQObject(bridge_.get());
    // By default the engine may garbage-collect an object without a parent that was passed to
    // newQObject(); bridge_ would then be deleted twice.
    QJSEngine::setObjectOwnership(bridge_.get(), QJSEngine::CppOwnership);
    // Evaluating the source gives a function, and calling that with the bridge gives `player`.
    // Keep the "zelk-host:" prefix in the name: fail() skips stack frames that contain it to find
    // the page script's own line.
    QJSValue player = engine_->evaluate(QString::fromUtf8(kPlayerFactory), QStringLiteral("zelk-host:player"))
                          .call({bridge});
    QJSValue page = engine_->evaluate(QString::fromUtf8(kWindowFactory), QStringLiteral("zelk-host:window"))
                        .call({bridge});
    QJSValue global = engine_->globalObject();
    global.setProperty(QStringLiteral("player"), player);
    // `window` is a plain object and not the global one, so names the script should reach without
    // `window.` are set separately below.
    global.setProperty(QStringLiteral("window"), page.property(QStringLiteral("window")));
    global.setProperty(QStringLiteral("console"), page.property(QStringLiteral("console")));
    global.setProperty(QStringLiteral("setTimeout"),
                       page.property(QStringLiteral("window")).property(QStringLiteral("setTimeout")));
    global.setProperty(QStringLiteral("clearTimeout"),
                       page.property(QStringLiteral("window")).property(QStringLiteral("clearTimeout")));
    site->SetEventHandler([this](const QString& name, const std::vector<Variant>& args) {
        bridge_->DispatchEvent(name, args);
    });
}

// The engine goes while the bridge still exists, because its script objects refer to the bridge.
PageScript::~PageScript() {
    Stop();
    engine_.reset();
}

// May run more than once: the session calls it before the control shuts down, and the destructor
// calls it again. The site must therefore outlive this object.
void PageScript::Stop() {
    site_->SetEventHandler(nullptr);
    bridge_->StopAll();
}

// True means only that the script's top level ran through. Its timers and event handlers run later
// and report their errors themselves.
bool PageScript::Run(const QString& source, const QString& fileName) {
    QJSValue r = engine_->evaluate(source, fileName);
    if (r.isError()) {
        bridge_->reportError(r);
        return false;
    }
    return true;
}

QString PageScript::ErrorLine(const QJSValue& error) {
    QString message = error.isError() || error.isObject()
                          ? error.property(QStringLiteral("message")).toString()
                          : error.toString();
    if (message.isEmpty()) message = error.toString();
    QString file = error.property(QStringLiteral("fileName")).toString();
    if (file.startsWith(QLatin1String("file://")))
        file = file.mid(7);
    else if (file.startsWith(QLatin1String("file:")))
        file = file.mid(5);
    int line = error.property(QStringLiteral("lineNumber")).toInt();
    // fail() puts the control's error code here; ordinary script errors have none and get no
    // bracketed part.
    QJSValue number = error.property(QStringLiteral("number"));
    QString code = number.isNumber()
                       ? QStringLiteral(" [%1]").arg(HResultText(static_cast<int32_t>(number.toInt())))
                       : QString();
    // Both texts go into one arg() call, so a "%2" inside the message is printed as it is and not
    // replaced.
    if (file.isEmpty()) return QStringLiteral("script error: %1%2").arg(message, code);
    return QStringLiteral("script error: %1:%2: %3%4").arg(file).arg(line).arg(message, code);
}
