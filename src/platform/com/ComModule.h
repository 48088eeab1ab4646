#pragma once
// Liveness of a component library: the objects it has handed out and the host's server locks. The
// library may be unloaded when both are zero.
#include "platform/com/Com.h"
#include "platform/com/ComObject.h"

namespace platform {
namespace ComModule {

void ObjectCreated();
void ObjectDestroyed();
void LockServer(bool lock);
long LiveObjects();
// S_OK when nothing is alive or locked, else S_FALSE.
HRESULT CanUnloadNow();

}  // namespace ComModule

// A class factory that creates `T` with its default constructor; no aggregation, no licensing.
// `T` is created with one reference and answers QueryInterface.
template <class T>
class ClassFactory final : public IClassFactory {
  public:
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        return AnswerQuery<IClassFactory>(this, iid, {IID_IClassFactory}, out);
    }
    // The factories are static objects of the module: their references only keep the module loaded.
    uint32_t AddRef() override {
        ComModule::LockServer(true);
        return 2;
    }
    uint32_t Release() override {
        ComModule::LockServer(false);
        return 1;
    }
    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        T* obj = new T();
        HRESULT hr = obj->QueryInterface(iid, out);
        obj->Release();
        return hr;
    }
    HRESULT LockServer(bool lock) override {
        ComModule::LockServer(lock);
        return S_OK;
    }
};

}  // namespace platform
