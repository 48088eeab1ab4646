/*
 * Keeps the advised sinks as owned IDispatch references, each under its own cookie, and sends
 * events to them. Removal takes a sink off the list before releasing it, because Release may run
 * code that calls back in here.
 */
#include "platform/com/ConnectionPoint.h"

#include <algorithm>

#include "platform/com/ComObject.h"

namespace platform {

ConnectionPoint::~ConnectionPoint() {
    UnadviseAll();
}

HRESULT ConnectionPoint::QueryInterface(const Guid& iid, void** out) {
    return AnswerQuery<IConnectionPoint>(this, iid, {IID_IConnectionPoint}, out);
}

HRESULT ConnectionPoint::GetConnectionInterface(Guid* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
    if (!sink || !cookie) return E_POINTER;
    void* p = nullptr;
    if (Failed(sink->QueryInterface(iid_, &p)) || !p) {
        // A sink that does not know the event interface is accepted through plain IDispatch. The
        // reference QueryInterface added is kept until the sink is removed.
        if (Failed(sink->QueryInterface(IID_IDispatch, &p)) || !p) return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = nextCookie_++;
    sinks_.push_back({*cookie, static_cast<IDispatch*>(p)});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
    auto it =
        std::find_if(sinks_.begin(), sinks_.end(), [cookie](const Sink& s) { return s.cookie == cookie; });
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    IDispatch* d = it->dispatch;
    sinks_.erase(it);
    d->Release();
    return S_OK;
}

void ConnectionPoint::UnadviseAll() {
    std::vector<Sink> gone;
    gone.swap(sinks_);
    for (Sink& s : gone) s.dispatch->Release();
}

void ConnectionPoint::Fire(DISPID id, const std::vector<Variant>& args) {
    std::vector<Sink> snapshot = sinks_;
    // References to all are taken before the first call, since a handler may unadvise sinks later
    // in the list.
    for (Sink& s : snapshot) s.dispatch->AddRef();
    for (Sink& s : snapshot) {
        // Compared by cookie, since one sink advised twice has two entries with the same pointer
        // and either may be gone.
        bool stillAdvised =
            std::any_of(sinks_.begin(), sinks_.end(), [&](const Sink& a) { return a.cookie == s.cookie; });
        if (!stillAdvised) continue;
        Variant ignored;
        ExcepInfo excep;
        unsigned argErr = 0;
        s.dispatch->Invoke(id, DISPATCH_METHOD, args, &ignored, &excep, &argErr);
    }
    for (Sink& s : snapshot) s.dispatch->Release();
}

}  // namespace platform
