/*
 * Stores named values in a list and moves a control's properties between its fields and a bag.
 * When loading, each exchange method passes Read a variant of the type it wants, and Read converts
 * the stored value to that type.
 */
#include "platform/com/PropertyBag.h"

namespace platform {

ComPtr<MemoryPropertyBag> MemoryPropertyBag::Create() {
    return ComPtr<MemoryPropertyBag>::Attach(new MemoryPropertyBag);
}

// The type of the incoming value is the request: Empty takes the stored value as it is, while I4
// turns a stored "12" into 12. On failure the caller's value is left unchanged.
HRESULT MemoryPropertyBag::Read(const QString& name, Variant* value) {
    if (!value) return E_POINTER;
    for (const auto& [key, stored] : values_) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (value->Type() == VarType::Empty) {
            *value = stored;
            return S_OK;
        }
        Variant converted;
        HRESULT hr = ChangeType(stored, value->Type(), &converted);
        if (Failed(hr)) return hr;
        *value = converted;
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT MemoryPropertyBag::Write(const QString& name, const Variant& value) {
    for (auto& [key, stored] : values_) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value is replaced; the entry keeps its position and the spelling of its
            // first write.
            stored = value;
            return S_OK;
        }
    }
    values_.emplace_back(name, value);
    return S_OK;
}

void PropExchange::ExchangeVersion(uint32_t version) {
    // Set before any reading, so a reset or a missing entry leaves the caller's version in force.
    version_ = version;
    if (!bag_) return;
    if (loading_) {
        Variant v = Variant::OfType(VarType::I4);
        if (Succeeded(bag_->Read(QStringLiteral("_Version"), &v)))
            version_ = static_cast<uint32_t>(v.LongValue());
    } else {
        bag_->Write(QStringLiteral("_Version"), Variant::Long(static_cast<int32_t>(version)));
    }
}

bool PropExchange::ExchangeString(const QString& name, QString& value, const QString& def) {
    if (!loading_) return bag_ && Succeeded(bag_->Write(name, Variant::String(value)));
    // The default goes in first, so a false result still leaves a usable value. A stored empty
    // string counts as found, but a null string does not.
    value = def;
    if (!bag_) return true;
    Variant v = Variant::OfType(VarType::BStr);
    if (Failed(bag_->Read(name, &v)) || !v.StringValue()) return false;
    value = *v.StringValue();
    return true;
}

bool PropExchange::ExchangeLong(const QString& name, int32_t& value, int32_t def) {
    if (!loading_) return bag_ && Succeeded(bag_->Write(name, Variant::Long(value)));
    value = def;
    if (!bag_) return true;
    // A stored "2.5" loads as 2, while "abc" fails to convert and leaves the default.
    Variant v = Variant::OfType(VarType::I4);
    if (Failed(bag_->Read(name, &v))) return false;
    value = v.LongValue();
    return true;
}

}  // namespace platform
