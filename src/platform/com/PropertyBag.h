#pragma once
// Persistent properties: an in-memory property bag (the parameters of an object tag, or a saved state)
// and the property exchange through which a control loads, resets and saves its properties.
#include <QString>
#include <utility>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"

namespace platform {

// Names are matched without regard to case; values keep their order of first writing.
class MemoryPropertyBag final : public ComObject<IPropertyBag> {
  public:
    static ComPtr<MemoryPropertyBag> Create();

    HRESULT QueryInterface(const Guid& iid, void** out) override {
        return AnswerQuery<IPropertyBag>(this, iid, {IID_IPropertyBag}, out);
    }
    // A missing name gives E_INVALIDARG; a value that cannot become the asked type gives the
    // conversion's error.
    HRESULT Read(const QString& name, Variant* value) override;
    HRESULT Write(const QString& name, const Variant& value) override;

    const std::vector<std::pair<QString, Variant>>& Values() const { return values_; }

  private:
    MemoryPropertyBag() = default;
    std::vector<std::pair<QString, Variant>> values_;
};

// One pass of loading (from a bag, or from nothing for a reset) or saving.
class PropExchange {
  public:
    // `bag` null while loading means a reset: every property takes its default.
    PropExchange(IPropertyBag* bag, bool loading) : bag_(bag), loading_(loading) {}
    bool IsLoading() const { return loading_; }
    // Saves the version as "_Version"; loading reads and keeps it (the default when absent).
    void ExchangeVersion(uint32_t version);
    uint32_t Version() const { return version_; }
    // Loading: the bag's value, or `def` when it is missing or has the wrong type. Saving: writes value.
    bool ExchangeString(const QString& name, QString& value, const QString& def);
    bool ExchangeLong(const QString& name, int32_t& value, int32_t def);

  private:
    IPropertyBag* bag_;
    bool loading_;
    uint32_t version_ = 0;
};

}  // namespace platform
