#pragma once
// The dispatch table of an automation interface: every method and property with its id, its name
// (looked up without regard to case) and its typed parameters. Invoke checks the call's kind and
// argument count, coerces each argument to its parameter's type as a script host's values need, and
// calls the member's handler. A handler's control error (facility 10) is reported as DISP_E_EXCEPTION
// with the error in the exception record.
#include <functional>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/Variant.h"

namespace platform {

class DispatchTable {
  public:
    // Arguments arrive coerced to the declared parameter types.
    using MethodFn = std::function<HRESULT(const std::vector<Variant>& args, Variant* result)>;
    using GetFn = std::function<Variant()>;
    using PutFn = std::function<HRESULT(const Variant& value)>;

    DispatchTable(const Guid& iid, const QString& name) : iid_(iid), name_(name) {}

    void AddMethod(DISPID id, const QString& name, std::vector<VarType> params,
                   std::vector<QString> paramNames, VarType result, MethodFn fn);
    // A property of type `type`; `put` may refuse with a control error.
    void AddProperty(DISPID id, const QString& name, VarType type, GetFn get, PutFn put);

    HRESULT GetIDsOfNames(const QString& name, DISPID* id) const;
    HRESULT Invoke(DISPID id, uint16_t flags, const std::vector<Variant>& args, Variant* result,
                   ExcepInfo* excep, unsigned* argErr) const;
    TypeInfo Describe() const;

    // The text a control error carries in its exception record.
    static QString ControlErrorText(HRESULT hr);

  private:
    struct Entry {
        FuncDesc desc;
        MethodFn method;
        GetFn get;
        PutFn put;
    };
    const Entry* Find(DISPID id) const;

    Guid iid_;
    QString name_;
    std::vector<Entry> entries_;
};

}  // namespace platform
