#pragma once
// The outgoing side of an event interface: sinks advise and unadvise; Fire calls every advised sink's
// Invoke synchronously, in advising order. Firing is re-entrant: a sink may call back into the object,
// fire again, advise or unadvise while an event is being delivered; each delivery works on the sinks
// advised when it began, skipping those unadvised since, and holds a reference to each while calling it.
#include <QString>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/Variant.h"

namespace platform {

class ConnectionPoint final : public IConnectionPoint {
  public:
    // `owner` is the object whose lifetime the point shares (AddRef/Release are forwarded to it).
    ConnectionPoint(IUnknown* owner, const Guid& iid) : owner_(owner), iid_(iid) {}
    ~ConnectionPoint();

    HRESULT QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return owner_->AddRef(); }
    uint32_t Release() override { return owner_->Release(); }
    HRESULT GetConnectionInterface(Guid* iid) override;
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
    HRESULT Unadvise(uint32_t cookie) override;

    void Fire(DISPID id, const std::vector<Variant>& args);
    // Drops every sink (when the object goes).
    void UnadviseAll();
    size_t SinkCount() const { return sinks_.size(); }

  private:
    struct Sink {
        uint32_t cookie;
        IDispatch* dispatch;  // one reference held
    };
    IUnknown* owner_;
    Guid iid_;
    std::vector<Sink> sinks_;
    uint32_t nextCookie_ = 1;
};

}  // namespace platform
