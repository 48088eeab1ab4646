#pragma once
// The host's side of one embedded control, as a browser holds an object tag: it finds the class in
// the registration file (by ProgID or class id), loads its library, creates the control, asks it to
// be safe for scripting and initialisation, loads the tag's parameters (or resets it), listens to its
// event interface and activates it in a window. Shutdown follows the browser's order: stop listening,
// deactivate, close, release, unload.
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "host/ComServer.h"
#include "platform/com/Com.h"
#include "platform/com/Variant.h"

class QWidget;

class ControlSite {
  public:
    using Params = std::vector<std::pair<QString, QString>>;
    // Called synchronously for each event the control fires: the event's name and its arguments.
    using EventHandler = std::function<void(const QString& name, const std::vector<platform::Variant>& args)>;

    ControlSite();
    ~ControlSite();
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;

    // `classId` is a ProgID or a braced class id. `params` null: a new instance (reset).
    bool Create(const QString& classId, QWidget* container, const QRect& rect, const Params* params,
                QString* error);
    void SetEventHandler(EventHandler handler) { eventHandler_ = std::move(handler); }
    void Shutdown();
    bool Alive() const { return static_cast<bool>(dispatch_); }

    // Dispatch by name (looked up by the control, without regard to case).
    platform::HRESULT MemberId(const QString& name, platform::DISPID* id);
    platform::HRESULT Invoke(platform::DISPID id, uint16_t flags, const std::vector<platform::Variant>& args,
                             platform::Variant* result, platform::ExcepInfo* excep);
    const platform::ClassInfo& Info() const { return info_; }
    // The member of the control's interface with `id`, or null.
    const platform::FuncDesc* Member(platform::DISPID id) const;
    // The control's event named `name` (without regard to case), or null.
    const platform::FuncDesc* Event(const QString& name) const;

    // The control's persistent properties as it saves them.
    bool SaveProperties(std::vector<std::pair<QString, platform::Variant>>* values, QString* error);
    platform::IUnknown* Unknown() const { return unknown_.Get(); }
    // Whether the library went when the control was shut down.
    bool Unloaded() const { return unloaded_; }

  private:
    class Sink;
    class Site;
    void OnEvent(platform::DISPID id, const std::vector<platform::Variant>& args);

    std::unique_ptr<ComServer> server_;
    platform::ComPtr<platform::IUnknown> unknown_;
    platform::ComPtr<platform::IDispatch> dispatch_;
    platform::ComPtr<platform::IOleObject> oleObject_;
    platform::ComPtr<platform::IConnectionPoint> connectionPoint_;
    Sink* sink_ = nullptr;
    Site* site_ = nullptr;
    uint32_t cookie_ = 0;
    platform::ClassInfo info_;
    EventHandler eventHandler_;
    bool unloaded_ = false;
};

// A message for a failed dispatch call, as a script host words it.
QString DispatchErrorText(platform::HRESULT hr, const platform::ExcepInfo& excep);
