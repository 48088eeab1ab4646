#pragma once
// The component layer: result codes, class and interface ids, and the interfaces through which a host
// creates, drives, persists and embeds a control that lives in a shared library.
//
// Interfaces are abstract classes whose objects count their references (AddRef/Release); a pointer
// handed out by QueryInterface or a factory carries one reference that its receiver releases. Method
// arguments of a dispatch call travel in their natural order (first argument first).
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

using HRESULT = int32_t;
using DISPID = int32_t;

constexpr HRESULT MakeHr(uint32_t v) {
    return static_cast<HRESULT>(v);
}
constexpr bool Succeeded(HRESULT hr) {
    return hr >= 0;
}
constexpr bool Failed(HRESULT hr) {
    return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHr(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHr(0x80004002);
constexpr HRESULT E_POINTER = MakeHr(0x80004003);
constexpr HRESULT E_FAIL = MakeHr(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHr(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeHr(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHr(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHr(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHr(0x80040154);
constexpr HRESULT SELFREG_E_TYPELIB = MakeHr(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = MakeHr(0x80040201);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHr(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHr(0x80040202);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHr(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHr(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = MakeHr(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = MakeHr(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHr(0x8002000E);
// Control errors (facility 10) travel inside DISP_E_EXCEPTION as the exception's code.
constexpr HRESULT CTL_E_SETNOTSUPPORTED = MakeHr(0x800A017F);
constexpr bool IsControlError(HRESULT hr) {
    return (static_cast<uint32_t>(hr) & 0xFFFF0000u) == 0x800A0000u;
}

// A 128-bit class or interface id, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
    std::array<uint8_t, 16> bytes{};

    // Parses the braced or bare form; an invalid text gives the null id.
    static constexpr Guid Parse(std::string_view text) {
        Guid g;
        if (!text.empty() && text.front() == '{') text = text.substr(1);
        size_t n = 0;
        int high = -1;
        for (char c : text) {
            if (c == '-' || c == '}') continue;
            int v = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (v < 0 || n >= 16) return Guid{};
            if (high < 0) {
                high = v;
            } else {
                g.bytes[n++] = static_cast<uint8_t>(high * 16 + v);
                high = -1;
            }
        }
        return n == 16 && high < 0 ? g : Guid{};
    }
    static Guid FromString(const QString& text);
    QString ToString() const;  // braced, upper case
    constexpr bool IsNull() const {
        for (uint8_t b : bytes)
            if (b) return false;
        return true;
    }
    constexpr bool operator==(const Guid& o) const { return bytes == o.bytes; }
    constexpr bool operator!=(const Guid& o) const { return !(*this == o); }
};

class Variant;

struct IUnknown {
    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

  protected:
    ~IClassFactory() = default;
};

// Dispatch call flags.
constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_ABOUTBOX = -552;

enum class VarType : uint16_t { Empty = 0, Null = 1, I4 = 3, R8 = 5, BStr = 8, Bool = 11 };

struct ExcepInfo {
    HRESULT scode = S_OK;
    QString source;
    QString description;
};

enum class MemberKind { Method, Property };

// One member of a dispatch interface as its type information describes it.
struct FuncDesc {
    DISPID id = DISPID_UNKNOWN;
    QString name;
    MemberKind kind = MemberKind::Method;
    std::vector<VarType> params;  // a method's parameters; a property's value type is `result`
    std::vector<QString> paramNames;
    VarType result = VarType::Empty;  // Empty: no result
};

struct TypeInfo {
    Guid iid;
    QString name;
    std::vector<FuncDesc> members;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, TypeInfo* out) = 0;
    // Looks a member up by name, without regard to case.
    virtual HRESULT GetIDsOfNames(const QString& name, DISPID* id) = 0;
    // `args` in natural order; `argErr` receives the index of an argument that could not be coerced.
    virtual HRESULT Invoke(DISPID id, uint16_t flags, const std::vector<Variant>& args, Variant* result,
                           ExcepInfo* excep, unsigned* argErr) = 0;

  protected:
    ~IDispatch() = default;
};

// Type information of a creatable class: its id, its default interface and its default event interface.
struct ClassInfo {
    Guid clsid;
    QString name;
    TypeInfo defaultInterface;
    TypeInfo defaultSource;
};

struct IProvideClassInfo : IUnknown {
    virtual HRESULT GetClassInfo(ClassInfo* out) = 0;

  protected:
    ~IProvideClassInfo() = default;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(Guid* iid) = 0;
    // `sink` must answer the connection interface or IDispatch; the point keeps a reference.
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;

  protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) = 0;

  protected:
    ~IConnectionPointContainer() = default;
};

constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

struct IObjectSafety : IUnknown {
    virtual HRESULT GetInterfaceSafetyOptions(const Guid& iid, uint32_t* supported, uint32_t* enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(const Guid& iid, uint32_t mask, uint32_t enabled) = 0;

  protected:
    ~IObjectSafety() = default;
};

// Named values, as the parameters of an object tag or a saved state.
struct IPropertyBag : IUnknown {
    // `value`'s type on entry is the type asked for (Empty: as stored); the bag coerces to it.
    virtual HRESULT Read(const QString& name, Variant* value) = 0;
    virtual HRESULT Write(const QString& name, const Variant& value) = 0;

  protected:
    ~IPropertyBag() = default;
};

struct IPersistPropertyBag : IUnknown {
    virtual HRESULT GetClassID(Guid* clsid) = 0;
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag) = 0;
    virtual HRESULT Save(IPropertyBag* bag, bool clearDirty, bool saveAll) = 0;
    // S_OK when the object changed since it was loaded or last saved, else S_FALSE.
    virtual HRESULT IsDirty() = 0;

  protected:
    ~IPersistPropertyBag() = default;
};

constexpr int OLEIVERB_INPLACEACTIVATE = -5;
constexpr uint32_t OLECLOSE_NOSAVE = 1;
constexpr uint32_t OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr uint32_t OLEMISC_CANTLINKINSIDE = 0x10;
constexpr uint32_t OLEMISC_INSIDEOUT = 0x80;
constexpr uint32_t OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr uint32_t OLEMISC_SETCLIENTSITEFIRST = 0x20000;

struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IUnknown* site) = 0;
    virtual HRESULT GetUserType(QString* name) = 0;
    virtual HRESULT GetMiscStatus(uint32_t* status) = 0;
    // OLEIVERB_INPLACEACTIVATE creates the object's window as a child of `parent` at `rect`.
    virtual HRESULT DoVerb(int verb, QWidget* parent, const QRect& rect) = 0;
    // Destroys the window and lets go of the site.
    virtual HRESULT Close(uint32_t saveOption) = 0;

  protected:
    ~IOleObject() = default;
};

struct IOleInPlaceObject : IUnknown {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT SetObjectRects(const QRect& rect) = 0;

  protected:
    ~IOleInPlaceObject() = default;
};

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(std::vector<Guid>* pages) = 0;

  protected:
    ~ISpecifyPropertyPages() = default;
};

struct IPropertyPage : IUnknown {
    virtual HRESULT GetPageInfo(QString* title, QSize* size) = 0;
    virtual HRESULT Activate(QWidget* parent, const QRect& rect) = 0;
    virtual HRESULT Deactivate() = 0;

  protected:
    ~IPropertyPage() = default;
};

// Well-known interface ids.
constexpr Guid IID_IUnknown = Guid::Parse("{00000000-0000-0000-C000-000000000046}");
constexpr Guid IID_IClassFactory = Guid::Parse("{00000001-0000-0000-C000-000000000046}");
constexpr Guid IID_IDispatch = Guid::Parse("{00020400-0000-0000-C000-000000000046}");
constexpr Guid IID_IPersist = Guid::Parse("{0000010C-0000-0000-C000-000000000046}");
constexpr Guid IID_IOleObject = Guid::Parse("{00000112-0000-0000-C000-000000000046}");
constexpr Guid IID_IOleInPlaceObject = Guid::Parse("{00000113-0000-0000-C000-000000000046}");
constexpr Guid IID_IProvideClassInfo = Guid::Parse("{B196B283-BAB4-101A-B69C-00AA00341D07}");
constexpr Guid IID_IConnectionPointContainer = Guid::Parse("{B196B284-BAB4-101A-B69C-00AA00341D07}");
constexpr Guid IID_IConnectionPoint = Guid::Parse("{B196B286-BAB4-101A-B69C-00AA00341D07}");
constexpr Guid IID_ISpecifyPropertyPages = Guid::Parse("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
constexpr Guid IID_IPropertyPage = Guid::Parse("{B196B28D-BAB4-101A-B69C-00AA00341D07}");
constexpr Guid IID_IPersistPropertyBag = Guid::Parse("{37D84F60-42CB-11CE-8135-00AA004BB851}");
constexpr Guid IID_IPropertyBag = Guid::Parse("{55272A00-42CB-11CE-8135-00AA004BB851}");
constexpr Guid IID_IObjectSafety = Guid::Parse("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}");

// The four entry points a component library exports (extern "C").
using DllGetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

// Owns one reference to an interface.
template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(const ComPtr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~ComPtr() { Reset(); }
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    // Takes over a reference the caller already holds.
    static ComPtr Attach(T* p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    // Adds a reference of its own.
    static ComPtr Share(T* p) {
        if (p) p->AddRef();
        return Attach(p);
    }
    void Reset() {
        if (p_) {
            T* p = p_;
            p_ = nullptr;
            p->Release();
        }
    }
    // Out-parameter for a call that hands over a reference.
    void** Out() {
        Reset();
        return reinterpret_cast<void**>(&p_);
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    template <class U>
    HRESULT As(const Guid& iid, ComPtr<U>* out) const {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(iid, out->Out());
    }

  private:
    T* p_ = nullptr;
};

}  // namespace platform
