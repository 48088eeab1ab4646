/*
 * Builds one embedded control from its registration and keeps the references that connect it to
 * the host. Create works from the registered class to an activated window, and each later step
 * uses what the earlier ones stored. Calls then go out through dispatch_, while events come back
 * through the sink to OnEvent and on to the handler. Shutdown takes the same state apart and also
 * cleans up after a failed Create.
 */
#include "host/ControlSite.h"

#include <QWidget>

#include "platform/com/ComObject.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/PropertyBag.h"

using namespace platform;

// Receives the control's events.
class ControlSite::Sink final : public ComObject<IDispatch> {
  public:
    Sink(ControlSite* owner, const Guid& iid) : owner_(owner), iid_(iid) {}
    // The control may hold its own reference to the sink beyond Shutdown. With the owner cleared,
    // a late event is answered S_OK and dropped instead of reaching a site that may be gone.
    void Detach() { owner_ = nullptr; }
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        // The sink answers to the event interface's own id as well as IDispatch, because a
        // connection point may ask for either when it is advised.
        return AnswerQuery<IDispatch>(this, iid, {IID_IDispatch, iid_}, out);
    }
    HRESULT GetTypeInfoCount(unsigned* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, TypeInfo*) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QString&, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, uint16_t, const std::vector<Variant>& args, Variant*, ExcepInfo*,
                   unsigned*) override {
        if (owner_) owner_->OnEvent(id, args);
        return S_OK;
    }

  private:
    ControlSite* owner_;
    Guid iid_;
};

// The client site the control is given before it is loaded.
class ControlSite::Site final : public ComObject<IUnknown> {
  public:
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        return AnswerQuery<IUnknown>(this, iid, {}, out);
    }
};

// Only DISP_E_EXCEPTION reads `excep`: the control's own description wins, and an empty one with
// scode 0x80004005 gives "Exception 0x80004005". Codes without a case end as "Error" plus the hex
// code.
QString DispatchErrorText(HRESULT hr, const ExcepInfo& excep) {
    switch (hr) {
        case DISP_E_EXCEPTION:
            return excep.description.isEmpty() ? QStringLiteral("Exception %1").arg(HResultText(excep.scode))
                                               : excep.description;
        case DISP_E_TYPEMISMATCH:
            return QStringLiteral("Type mismatch");
        case DISP_E_OVERFLOW:
            return QStringLiteral("Overflow");
        case DISP_E_BADPARAMCOUNT:
            return QStringLiteral("Wrong number of arguments or invalid property assignment");
        case DISP_E_MEMBERNOTFOUND:
            return QStringLiteral("Member not found");
        case DISP_E_UNKNOWNNAME:
            return QStringLiteral("Object doesn't support this property or method");
        default:
            return QStringLiteral("Error %1").arg(HResultText(hr));
    }
}

ControlSite::ControlSite() = default;
ControlSite::~ControlSite() {
    Shutdown();
}

bool ControlSite::Create(const QString& classId, QWidget* container, const QRect& rect, const Params* params,
                         QString* error) {
    // Every failure after this point leaves through here, so the references gathered so far are
    // dropped and `error`, which may be null, gets the reason.
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        Shutdown();
        return false;
    };
    QString untrusted;
    // Checked before any lookup, because the class id and library path used below come from this
    // registration.
    if (!ComRegistry::IsTrusted(&untrusted)) return fail(QStringLiteral("registration refused: %1").arg(untrusted));
    // Only the first character decides: a leading brace means a class id, anything else is looked
    // up as a ProgID. A null id from either way ends as "class not registered".
    Guid clsid = classId.startsWith(QLatin1Char('{')) ? Guid::FromString(classId)
                                                      : ComRegistry::ClsidFromProgId(classId);
    if (clsid.IsNull()) return fail(QStringLiteral("class not registered: %1").arg(classId));
    std::optional<ClassRegistration> reg = ComRegistry::FindClass(clsid);
    if (!reg || reg->library.isEmpty()) return fail(QStringLiteral("class not registered: %1").arg(classId));
    if (!reg->control) return fail(QStringLiteral("%1 is not a control").arg(classId));

    // The descriptor, not the path, is passed on, so the file checked here is the one loaded.
    // LoadOpened closes it on success and failure alike; it must not be closed again here.
    const int libraryFd = ComRegistry::OpenTrustedLibrary(reg->library, &untrusted);
    if (libraryFd < 0) return fail(QStringLiteral("library refused: %1").arg(untrusted));
    QString loadError;
    server_ = ComServer::LoadOpened(libraryFd, reg->library, &loadError);
    if (!server_) return fail(loadError);

    ComPtr<IClassFactory> factory;
    HRESULT hr = server_->GetClassObject(clsid, IID_IClassFactory, factory.Out());
    if (Failed(hr)) return fail(QStringLiteral("no class factory for %1 (%2)").arg(classId, HResultText(hr)));
    hr = factory->CreateInstance(nullptr, IID_IUnknown, unknown_.Out());
    // Released before the result is tested, since a failure goes on to unload the library and a
    // held factory could count as still in use.
    factory.Reset();
    if (Failed(hr)) return fail(QStringLiteral("cannot create %1 (%2)").arg(classId, HResultText(hr)));

    if (Failed(unknown_.As(IID_IDispatch, &dispatch_)) || Failed(unknown_.As(IID_IOleObject, &oleObject_)))
        return fail(QStringLiteral("%1 is not an automation control").arg(classId));

    // Scripts call it and the page's parameters initialise it: it must say both are safe.
    ComPtr<IObjectSafety> safety;
    // In each call the first flag selects the option and the second switches it on. This must come
    // before the parameters are loaded and before any script call; a refusal ends the creation.
    if (Failed(unknown_.As(IID_IObjectSafety, &safety)) ||
        Failed(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                 INTERFACESAFE_FOR_UNTRUSTED_CALLER)) ||
        Failed(safety->SetInterfaceSafetyOptions(IID_IPersistPropertyBag, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                                 INTERFACESAFE_FOR_UNTRUSTED_DATA)))
        return fail(QStringLiteral("%1 is not safe for scripting and initialisation").arg(classId));

    ComPtr<IProvideClassInfo> classInfo;
    // info_ supplies the event interface subscribed to below and the tables behind Member, Event
    // and OnEvent. Shutdown does not clear it, so lookups still work afterwards.
    if (Failed(unknown_.As(IID_IProvideClassInfo, &classInfo)) || Failed(classInfo->GetClassInfo(&info_)))
        return fail(QStringLiteral("%1 has no class information").arg(classId));

    // Starts at 0 because the result of GetMiscStatus is not tested: if nothing is written, the
    // site is set after initialisation. A status of 0x20191, as in kControlMiscStatus, includes
    // OLEMISC_SETCLIENTSITEFIRST, so the site is set before Load.
    uint32_t misc = 0;
    oleObject_->GetMiscStatus(&misc);
    site_ = new Site;
    if (misc & OLEMISC_SETCLIENTSITEFIRST) oleObject_->SetClientSite(site_);

    ComPtr<IPersistPropertyBag> persist;
    if (Succeeded(unknown_.As(IID_IPersistPropertyBag, &persist))) {
        // A null `params` resets the control, while an empty list still goes through Load with an
        // empty bag. Values are passed as strings, so turning them into other types is left to the
        // control.
        if (params) {
            ComPtr<MemoryPropertyBag> bag = MemoryPropertyBag::Create();
            for (const auto& [name, value] : *params) bag->Write(name, Variant::String(value));
            hr = persist->Load(bag.Get());
        } else {
            hr = persist->InitNew();
        }
        if (Failed(hr))
            return fail(QStringLiteral("cannot initialise %1 (%2)").arg(classId, HResultText(hr)));
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) oleObject_->SetClientSite(site_);

    ComPtr<IConnectionPointContainer> container2;
    // Events are optional: without a source interface or a matching connection point the control
    // runs silently. Once a point is found, though, a refused Advise fails the creation.
    if (!info_.defaultSource.iid.IsNull() &&
        Succeeded(unknown_.As(IID_IConnectionPointContainer, &container2)) &&
        Succeeded(container2->FindConnectionPoint(
            info_.defaultSource.iid, reinterpret_cast<IConnectionPoint**>(connectionPoint_.Out())))) {
        sink_ = new Sink(this, info_.defaultSource.iid);
        if (Failed(connectionPoint_->Advise(sink_, &cookie_)))
            return fail(QStringLiteral("cannot listen to the events of %1").arg(classId));
    }

    // Activation comes last, when site, properties and event sink are in place. Events fired
    // during it already reach the handler, provided that was set before Create.
    hr = oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, container, rect);
    if (Failed(hr)) return fail(QStringLiteral("cannot activate %1 (%2)").arg(classId, HResultText(hr)));
    return true;
}

// Each step tests its member and clears it, so this can run on a half-built site and again from
// the destructor.
void ControlSite::Shutdown() {
    // A zero cookie means no subscription, as when the point was found but Advise failed.
    if (connectionPoint_ && cookie_) connectionPoint_->Unadvise(cookie_);
    cookie_ = 0;
    connectionPoint_.Reset();
    if (sink_) {
        sink_->Detach();
        sink_->Release();
        sink_ = nullptr;
    }
    if (unknown_) {
        // This extra reference lives only in this block, so it is gone before the library is asked
        // to unload.
        ComPtr<IOleInPlaceObject> inPlace;
        if (Succeeded(unknown_.As(IID_IOleInPlaceObject, &inPlace))) inPlace->InPlaceDeactivate();
    }
    if (oleObject_) oleObject_->Close(OLECLOSE_NOSAVE);
    oleObject_.Reset();
    dispatch_.Reset();
    unknown_.Reset();
    if (site_) {
        site_->Release();
        site_ = nullptr;
    }
    if (server_) {
        // Comes after all the releases above, because they may run the library's code and Unload
        // is refused while the library reports itself in use.
        unloaded_ = server_->Unload();
        server_.reset();
    }
}

HRESULT ControlSite::MemberId(const QString& name, DISPID* id) {
    if (!dispatch_) return E_UNEXPECTED;
    return dispatch_->GetIDsOfNames(name, id);
}

HRESULT ControlSite::Invoke(DISPID id, uint16_t flags, const std::vector<Variant>& args, Variant* result,
                            ExcepInfo* excep) {
    if (!dispatch_) return E_UNEXPECTED;
    // The call may run page-script handlers that shut the control down: keep it alive meanwhile.
    ComPtr<IDispatch> keep = dispatch_;
    // Receives the index of a bad argument but is not passed on; callers see only the result code
    // and `excep`.
    unsigned argErr = 0;
    return keep->Invoke(id, flags, args, result, excep, &argErr);
}

// The first entry with the id wins. The pointer leads into info_, so it must not outlive this site
// or a new Create.
const FuncDesc* ControlSite::Member(DISPID id) const {
    for (const FuncDesc& f : info_.defaultInterface.members)
        if (f.id == id) return &f;
    return nullptr;
}

const FuncDesc* ControlSite::Event(const QString& name) const {
    for (const FuncDesc& f : info_.defaultSource.members)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

bool ControlSite::SaveProperties(std::vector<std::pair<QString, Variant>>* values, QString* error) {
    ComPtr<IPersistPropertyBag> persist;
    if (!unknown_ || Failed(unknown_.As(IID_IPersistPropertyBag, &persist))) {
        if (error) *error = QStringLiteral("the control does not save its properties");
        return false;
    }
    ComPtr<MemoryPropertyBag> bag = MemoryPropertyBag::Create();
    // The two flags ask the control to clear its changed state and to save every property,
    // including those still at their defaults. `values` is written only on success.
    HRESULT hr = persist->Save(bag.Get(), true, true);
    if (Failed(hr)) {
        if (error) *error = QStringLiteral("saving failed (%1)").arg(HResultText(hr));
        return false;
    }
    *values = bag->Values();
    return true;
}

void ControlSite::OnEvent(DISPID id, const std::vector<Variant>& args) {
    QString name;
    for (const FuncDesc& f : info_.defaultSource.members)
        if (f.id == id) name = f.name;
    // An id missing from the class information is still reported: id 7 arrives as "event7". The
    // handler runs inside the control's own call, which continues only when it returns.
    if (name.isEmpty()) name = QStringLiteral("event%1").arg(id);
    if (eventHandler_) eventHandler_(name, args);
}
