/*
 * Gives a control its reference-counted object behaviour and leaves drawing, sizing and properties
 * to virtual hooks. Invoke and FireEvent each hold an extra reference while outside code runs,
 * because that code may drop the last one. The first in-place activation creates the window and
 * its message handle, deactivation only hides the window, and Close destroys both. Loading, saving
 * and resetting all pass through DoPropExchange, so a derived control describes its properties
 * once.
 */
#include "platform/com/OleControl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/com/ComModule.h"

namespace platform {

class OleControl::ControlWindow final : public QWidget {
  public:
    // Qt does not clear the background of an opaque-paint widget, so OnDraw has to cover the whole
    // rectangle itself.
    ControlWindow(OleControl* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        owner_->OnDraw(p, rect());
    }
    void resizeEvent(QResizeEvent* e) override { owner_->OnSize(e->size().width(), e->size().height()); }

  private:
    OleControl* owner_;
};

// refs_ starts at one, so the creator already owns a reference and gives it up with Release, not
// with delete.
OleControl::OleControl(const Identity& id)
    : identity_(id),
      dispatch_(id.dispatchIid, id.dispatchName),
      events_(id.eventIid, id.eventName),
      connectionPoint_(static_cast<IDispatch*>(this), id.eventIid) {
    ComModule::ObjectCreated();
}

// The derived part is gone by now and OnDestroy could no longer reach an override, so the window
// is deleted directly. If the host's parent widget destroyed it earlier, the QPointer is null and
// the delete does nothing.
OleControl::~OleControl() {
    connectionPoint_.UnadviseAll();
    delete window_.data();
    DestroyHandle();
    if (site_) site_->Release();
    ComModule::ObjectDestroyed();
}

// The casts matter: each base interface has its own address inside the object. IUnknown is
// answered with the IDispatch pointer every time, so callers can compare IUnknown pointers to tell
// whether two interfaces belong to one object.
HRESULT OleControl::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == identity_.dispatchIid)
        *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IProvideClassInfo)
        *out = static_cast<IProvideClassInfo*>(this);
    else if (iid == IID_IConnectionPointContainer)
        *out = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistPropertyBag)
        *out = static_cast<IPersistPropertyBag*>(this);
    else if (iid == IID_IOleObject)
        *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleInPlaceObject)
        *out = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_ISpecifyPropertyPages)
        *out = static_cast<ISpecifyPropertyPages*>(this);
    else if (!InternalQueryInterface(iid, out))
        return E_NOINTERFACE;
    // This also counts a pointer supplied by InternalQueryInterface, so an override stores the
    // pointer without adding a reference.
    AddRef();
    return S_OK;
}

bool OleControl::InternalQueryInterface(const Guid&, void**) {
    return false;
}

uint32_t OleControl::AddRef() {
    return ++refs_;
}

uint32_t OleControl::Release() {
    uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT OleControl::GetTypeInfoCount(unsigned* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT OleControl::GetTypeInfo(unsigned index, TypeInfo* out) {
    if (!out) return E_POINTER;
    if (index != 0) return E_INVALIDARG;
    *out = dispatch_.Describe();
    return S_OK;
}

HRESULT OleControl::GetIDsOfNames(const QString& name, DISPID* id) {
    return dispatch_.GetIDsOfNames(name, id);
}

HRESULT OleControl::Invoke(DISPID id, uint16_t flags, const std::vector<Variant>& args, Variant* result,
                           ExcepInfo* excep, unsigned* argErr) {
    // A handler may fire events whose sinks release the host's last reference.
    AddRef();
    HRESULT hr = dispatch_.Invoke(id, flags, args, result, excep, argErr);
    Release();
    return hr;
}

HRESULT OleControl::GetClassInfo(ClassInfo* out) {
    if (!out) return E_POINTER;
    out->clsid = identity_.clsid;
    out->name = identity_.className;
    out->defaultInterface = dispatch_.Describe();
    out->defaultSource = events_.Describe();
    return S_OK;
}

HRESULT OleControl::FindConnectionPoint(const Guid& iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != identity_.eventIid) return CONNECT_E_NOCONNECTION;
    *out = &connectionPoint_;
    connectionPoint_.AddRef();
    return S_OK;
}

HRESULT OleControl::GetClassID(Guid* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = identity_.clsid;
    return S_OK;
}

HRESULT OleControl::InitNew() {
    OnResetState();
    // Cleared last, because a derived exchange may set the flag while it assigns the defaults.
    modified_ = false;
    return S_OK;
}

HRESULT OleControl::Load(IPropertyBag* bag) {
    if (!bag) return E_POINTER;
    PropExchange px(bag, true);
    DoPropExchange(px);
    modified_ = false;
    return S_OK;
}

// The unnamed saveAll argument has no effect: the exchange runs in full each time, whether or not
// anything changed.
HRESULT OleControl::Save(IPropertyBag* bag, bool clearDirty, bool) {
    if (!bag) return E_POINTER;
    PropExchange px(bag, false);
    DoPropExchange(px);
    if (clearDirty) modified_ = false;
    return S_OK;
}

// S_FALSE is a success code too, so callers must compare with S_OK instead of testing for failure.
HRESULT OleControl::IsDirty() {
    return modified_ ? S_OK : S_FALSE;
}

void OleControl::DoPropExchange(PropExchange&) {}

void OleControl::OnResetState() {
    PropExchange px(nullptr, true);
    DoPropExchange(px);
}

HRESULT OleControl::SetClientSite(IUnknown* site) {
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot destroy it in between.
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
}

HRESULT OleControl::GetUserType(QString* name) {
    if (!name) return E_POINTER;
    *name = UserTypeName();
    return S_OK;
}

HRESULT OleControl::GetMiscStatus(uint32_t* status) {
    if (!status) return E_POINTER;
    *status = identity_.miscStatus;
    return S_OK;
}

// A parent is required only when the window has to be created; a later activation moves and shows
// the existing one without another OnCreate.
HRESULT OleControl::DoVerb(int verb, QWidget* parent, const QRect& rect) {
    if (verb != OLEIVERB_INPLACEACTIVATE) return E_NOTIMPL;
    if (!window_) {
        if (!parent) return E_INVALIDARG;
        window_ = new ControlWindow(this, parent);
        window_->setGeometry(rect);
        CreateHandle();
        // Geometry and handle are already in place here, so OnCreate can use both. If it fails,
        // OnDestroy still runs and must cope with a half-finished setup.
        if (OnCreate() < 0) {
            DestroyControlWindow();
            return E_FAIL;
        }
        window_->show();
    } else {
        window_->setGeometry(rect);
        window_->show();
    }
    // Repeating the verb on an active control only repositions the window; the activation hook is
    // not called again.
    if (inPlaceActive_) return S_OK;
    return OnActivateInPlace(true);
}

HRESULT OleControl::OnActivateInPlace(bool) {
    inPlaceActive_ = true;
    return S_OK;
}

HRESULT OleControl::InPlaceDeactivate() {
    if (!inPlaceActive_) return S_OK;
    inPlaceActive_ = false;
    if (window_) window_->hide();
    return S_OK;
}

HRESULT OleControl::SetObjectRects(const QRect& rect) {
    if (window_) window_->setGeometry(rect);
    return S_OK;
}

HRESULT OleControl::Close(uint32_t) {
    // Letting go of the site may make the host drop its last reference, so the object is kept
    // alive until the end of the call.
    AddRef();
    InPlaceDeactivate();
    DestroyControlWindow();
    SetClientSite(nullptr);
    Release();
    return S_OK;
}

// OnDestroy runs while window and handle still exist. Deleting the window nulls the QPointer, so a
// second call returns at once.
void OleControl::DestroyControlWindow() {
    if (!window_) return;
    OnDestroy();
    delete window_.data();
    DestroyHandle();
}

HRESULT OleControl::GetPages(std::vector<Guid>* pages) {
    if (!pages) return E_POINTER;
    *pages = PropertyPageIds();
    return S_OK;
}

void OleControl::OnDraw(QPainter&, const QRect&) {}
void OleControl::OnSize(int, int) {}
intptr_t OleControl::OnMessage(Message&) {
    return 0;
}

void OleControl::FireEvent(DISPID id, const std::vector<Variant>& args) {
    AddRef();
    connectionPoint_.Fire(id, args);
    Release();
}

}  // namespace platform
