/*
 * Holds the members in the order they were added and finds them by linear search, by name in
 * GetIDsOfNames and by id in Invoke. A caller turns a name into an id and passes that to Invoke,
 * which converts the arguments, runs the handler and maps a failed status through Report.
 */
#include "platform/com/Dispatch.h"

namespace platform {

void DispatchTable::AddMethod(DISPID id, const QString& name, std::vector<VarType> params,
                              std::vector<QString> paramNames, VarType result, MethodFn fn) {
    Entry e;
    e.desc.id = id;
    e.desc.name = name;
    e.desc.kind = MemberKind::Method;
    e.desc.params = std::move(params);
    e.desc.paramNames = std::move(paramNames);
    e.desc.result = result;
    e.method = std::move(fn);
    entries_.push_back(std::move(e));
}

// `get` has to be callable, since Invoke runs it untested; an empty `put` makes the property
// read-only.
void DispatchTable::AddProperty(DISPID id, const QString& name, VarType type, GetFn get, PutFn put) {
    Entry e;
    e.desc.id = id;
    e.desc.name = name;
    e.desc.kind = MemberKind::Property;
    e.desc.result = type;
    e.get = std::move(get);
    e.put = std::move(put);
    entries_.push_back(std::move(e));
}

// The first entry wins if an id was added twice. The pointer is good only until another member is
// added, which may move the entries.
const DispatchTable::Entry* DispatchTable::Find(DISPID id) const {
    for (const Entry& e : entries_)
        if (e.desc.id == id) return &e;
    return nullptr;
}

HRESULT DispatchTable::GetIDsOfNames(const QString& name, DISPID* id) const {
    if (!id) return E_POINTER;
    for (const Entry& e : entries_) {
        if (e.desc.name.compare(name, Qt::CaseInsensitive) == 0) {
            *id = e.desc.id;
            return S_OK;
        }
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

QString DispatchTable::ControlErrorText(HRESULT hr) {
    if (hr == CTL_E_SETNOTSUPPORTED) return QStringLiteral("Set not supported (read-only property)");
    // The low 16 bits hold the code: 0x800A0005 gives "Control error 5".
    return QStringLiteral("Control error %1").arg(static_cast<uint32_t>(hr) & 0xFFFF);
}

namespace {

HRESULT Report(HRESULT hr, const QString& source, ExcepInfo* excep) {
    // Success and ordinary failures pass through and leave `excep` alone.
    if (!IsControlError(hr)) return hr;
    if (excep) {
        excep->scode = hr;
        excep->source = source;
        excep->description = DispatchTable::ControlErrorText(hr);
    }
    return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT DispatchTable::Invoke(DISPID id, uint16_t flags, const std::vector<Variant>& args, Variant* result,
                              ExcepInfo* excep, unsigned* argErr) const {
    const Entry* e = Find(id);
    if (!e) return DISP_E_MEMBERNOTFOUND;
    // Gives the code below a place to write when the caller wants no result.
    Variant ignored;
    Variant* out = result ? result : &ignored;
    *out = Variant();

    if (e->desc.kind == MemberKind::Method) {
        if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
        // The count must match exactly; there are no optional parameters.
        if (args.size() != e->desc.params.size()) return DISP_E_BADPARAMCOUNT;
        std::vector<Variant> typed(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            HRESULT hr = ChangeType(args[i], e->desc.params[i], &typed[i]);
            if (Failed(hr)) {
                if (argErr) *argErr = static_cast<unsigned>(i);
                return hr;
            }
        }
        Variant r;
        HRESULT hr = e->method(typed, &r);
        if (Failed(hr)) return Report(hr, name_, excep);
        if (e->desc.result != VarType::Empty) ChangeType(r, e->desc.result, out);
        // Returns hr rather than S_OK, so that another success code from the handler reaches the
        // caller.
        return hr;
    }

    // Tested before reading, so flags holding both the put and get bits are a put.
    if (flags & DISPATCH_PROPERTYPUT) {
        if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
        Variant typed;
        HRESULT hr = ChangeType(args[0], e->desc.result, &typed);
        if (Failed(hr)) {
            if (argErr) *argErr = 0;
            return hr;
        }
        if (!e->put) return Report(CTL_E_SETNOTSUPPORTED, name_, excep);
        return Report(e->put(typed), name_, excep);
    }
    // A read also accepts the method flag, for hosts that cannot tell a property read from a call
    // without arguments.
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
        if (!args.empty()) return DISP_E_BADPARAMCOUNT;
        ChangeType(e->get(), e->desc.result, out);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

TypeInfo DispatchTable::Describe() const {
    TypeInfo t;
    t.iid = iid_;
    t.name = name_;
    for (const Entry& e : entries_) t.members.push_back(e.desc);
    return t;
}

}  // namespace platform
