#pragma once
// The base of an embeddable control: reference counting, the automation interface from a dispatch
// table, class information, one event interface with its connection point, persistence through a
// property bag, in-place activation in a window of the host's, and the property-page list.
//
// The control's window exists from in-place activation to Close; while it exists the control is also
// a message target (timers, posted messages). Everything runs on the host's UI thread.
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>

#include "platform/Message.h"
#include "platform/com/Com.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/com/PropertyBag.h"

class QPainter;

namespace platform {

class OleControl : public IDispatch,
                   public IProvideClassInfo,
                   public IConnectionPointContainer,
                   public IPersistPropertyBag,
                   public IOleObject,
                   public IOleInPlaceObject,
                   public ISpecifyPropertyPages,
                   public MessageTarget {
  public:
    struct Identity {
        Guid clsid;
        QString className;
        Guid dispatchIid;
        QString dispatchName;
        Guid eventIid;
        QString eventName;
        uint32_t miscStatus = 0;
    };

    explicit OleControl(const Identity& id);
    ~OleControl() override;

    // IUnknown
    HRESULT QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // IDispatch
    HRESULT GetTypeInfoCount(unsigned* count) override;
    HRESULT GetTypeInfo(unsigned index, TypeInfo* out) override;
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, uint16_t flags, const std::vector<Variant>& args, Variant* result,
                   ExcepInfo* excep, unsigned* argErr) override;
    // IProvideClassInfo
    HRESULT GetClassInfo(ClassInfo* out) override;
    // IConnectionPointContainer
    HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) override;
    // IPersistPropertyBag
    HRESULT GetClassID(Guid* clsid) override;
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag) override;
    HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) override;
    HRESULT IsDirty() override;
    // IOleObject
    HRESULT SetClientSite(IUnknown* site) override;
    HRESULT GetUserType(QString* name) override;
    HRESULT GetMiscStatus(uint32_t* status) override;
    HRESULT DoVerb(int verb, QWidget* parent, const QRect& rect) override;
    HRESULT Close(uint32_t saveOption) override;
    // IOleInPlaceObject
    HRESULT InPlaceDeactivate() override;
    HRESULT SetObjectRects(const QRect& rect) override;
    // ISpecifyPropertyPages
    HRESULT GetPages(std::vector<Guid>* pages) override;

    QWidget* Window() const { return window_.data(); }
    bool IsInPlaceActive() const { return inPlaceActive_; }

  protected:
    // Filled by the derived control's constructor.
    DispatchTable& Dispatch() { return dispatch_; }
    DispatchTable& Events() { return events_; }

    // Further interfaces of the derived control (nested implementations); true when answered.
    virtual bool InternalQueryInterface(const Guid& iid, void** out);
    // Loads (bag or, for a reset, nothing) or saves the persistent properties.
    virtual void DoPropExchange(PropExchange& px);
    // A new instance without saved state: runs the property exchange with every default.
    virtual void OnResetState();
    // The window has just been created (0) or creation must fail (-1).
    virtual int OnCreate() { return 0; }
    // The window is about to go.
    virtual void OnDestroy() {}
    virtual void OnDraw(QPainter& painter, const QRect& bounds);
    virtual void OnSize(int width, int height);
    virtual HRESULT OnActivateInPlace(bool uiActivate);
    virtual QString UserTypeName() = 0;
    virtual std::vector<Guid> PropertyPageIds() { return {}; }
    intptr_t OnMessage(Message& msg) override;

    // Calls every advised sink of the event interface, synchronously.
    void FireEvent(DISPID id, const std::vector<Variant>& args);
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    // Destroys the window (running OnDestroy); the derived destructor calls it while it still exists.
    void DestroyControlWindow();
    IUnknown* Unknown() { return static_cast<IDispatch*>(this); }

  private:
    class ControlWindow;
    friend class ControlWindow;

    Identity identity_;
    std::atomic<uint32_t> refs_{1};
    DispatchTable dispatch_;
    DispatchTable events_;
    ConnectionPoint connectionPoint_;
    IUnknown* site_ = nullptr;  // one reference held
    QPointer<QWidget> window_;
    bool inPlaceActive_ = false;
    bool modified_ = false;
};

}  // namespace platform
