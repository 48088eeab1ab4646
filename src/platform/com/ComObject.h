#pragma once
// Reference counting and QueryInterface for the plain objects of the component layer.
#include <atomic>
#include <initializer_list>

#include "platform/com/Com.h"

namespace platform {

// Hands out `self` (one reference added) when `iid` is IUnknown or one of `ids`; else E_NOINTERFACE.
template <class I>
HRESULT AnswerQuery(I* self, const Guid& iid, std::initializer_list<Guid> ids, void** out) {
    if (!out) return E_POINTER;
    bool known = iid == IID_IUnknown;
    for (const Guid& id : ids) known = known || iid == id;
    if (!known) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = self;
    self->AddRef();
    return S_OK;
}

// An object with one interface `I`, created with one reference and deleted with its last.
template <class I>
class ComObject : public I {
  public:
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        uint32_t n = --refs_;
        if (n == 0) delete this;
        return n;
    }

  protected:
    ComObject() = default;
    virtual ~ComObject() = default;

  private:
    std::atomic<uint32_t> refs_{1};
};

}  // namespace platform
