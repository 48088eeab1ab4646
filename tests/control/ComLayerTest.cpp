// The component layer's own rules: value coercion, the dispatch table and re-entrant event delivery.
#include <gtest/gtest.h>

#include <functional>

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/Variant.h"

using namespace platform;

namespace {

// Each of the four cases calls one piece of the layer directly: ChangeType, a DispatchTable, a
// ConnectionPoint, or a MemoryPropertyBag read both raw and through PropExchange. Show folds a
// conversion into one string, the value's description or the failing code, so a table row can
// expect either in the same column. TestSink and Owner are the two ends of the connection point:
// the sinks share one log and one live-object counter, while Owner exposes its reference count.
// Outside the conversion table the order of calls matters, because later checks read what earlier
// calls stored, advised or released.
std::string Show(HRESULT hr, const Variant& v) {
    return Failed(hr) ? "hr " + std::to_string(static_cast<uint32_t>(hr)) : v.Describe().toStdString();
}

}  // namespace

TEST(VariantTest, ChangeTypeConvertsAsForATypedParameter) {
    struct Row {
        Variant in;
        VarType to;
        std::string expected;
    };
    // Must produce the same text as Show, including the unsigned cast, or the expected failures
    // would never match.
    auto hr = [](HRESULT h) { return "hr " + std::to_string(static_cast<uint32_t>(h)); };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and the text "0.5" gives 0. The
    // range is judged after rounding, so 2147483647.4 still fits while 2147483648.0 overflows.
    // Text that is no number is a type mismatch, but numeric text that is too large is an
    // overflow. An empty Variant becomes 0 or "", whereas Null and the null string are refused as
    // I4 and stay a null string as BStr.
    const Row rows[] = {
        {Variant::Long(5), VarType::I4, "5"},
        {Variant::Double(2.5), VarType::I4, "2"},
        {Variant::Double(3.5), VarType::I4, "4"},
        {Variant::Double(-2.5), VarType::I4, "-2"},
        {Variant::Double(2147483647.4), VarType::I4, "2147483647"},
        {Variant::Double(2147483648.0), VarType::I4, hr(DISP_E_OVERFLOW)},
        {Variant::Double(1.0 / 0.0), VarType::I4, hr(DISP_E_OVERFLOW)},
        {Variant::String(" 42 "), VarType::I4, "42"},
        {Variant::String("-7"), VarType::I4, "-7"},
        {Variant::String("1e3"), VarType::I4, "1000"},
        {Variant::String("0.5"), VarType::I4, "0"},
        {Variant::String(""), VarType::I4, hr(DISP_E_TYPEMISMATCH)},
        {Variant::String("12abc"), VarType::I4, hr(DISP_E_TYPEMISMATCH)},
        {Variant::String("nan"), VarType::I4, hr(DISP_E_TYPEMISMATCH)},
        {Variant::String("99999999999"), VarType::I4, hr(DISP_E_OVERFLOW)},
        {Variant::NullString(), VarType::I4, hr(DISP_E_TYPEMISMATCH)},
        {Variant::Null(), VarType::I4, hr(DISP_E_TYPEMISMATCH)},
        {Variant(), VarType::I4, "0"},
        {Variant::Bool(true), VarType::I4, "-1"},
        {Variant::Long(8080), VarType::BStr, "\"8080\""},
        {Variant::Double(1.5), VarType::BStr, "\"1.5\""},
        {Variant::Double(3e9), VarType::BStr, "\"3000000000\""},
        {Variant::Bool(false), VarType::BStr, "\"False\""},
        {Variant(), VarType::BStr, "\"\""},
        {Variant::Null(), VarType::BStr, "null string"},
        {Variant::NullString(), VarType::BStr, "null string"},
        {Variant::String(""), VarType::BStr, "\"\""},
        {Variant::String("true"), VarType::Bool, "true"},
        {Variant::String("0"), VarType::Bool, "false"},
        {Variant::String("maybe"), VarType::Bool, hr(DISP_E_TYPEMISMATCH)},
        {Variant::Long(2), VarType::Bool, "true"},
        {Variant::String("2.25"), VarType::R8, "2.25"},
    };
    for (const Row& r : rows) {
        Variant out;
        HRESULT h = ChangeType(r.in, r.to, &out);
        // Every row fails on this same line, so the input is added to the message to tell which
        // one it was.
        EXPECT_EQ(Show(h, out), r.expected) << r.in.Describe().toStdString();
    }
}

TEST(DispatchTableTest, LooksUpWithoutCaseChecksKindsAndWrapsControlErrors) {
    DispatchTable t(Guid::Parse("{11111111-2222-3333-4444-555555555555}"), "_DTest");
    int32_t stored = 0;
    // The handler calls LongValue without checking types because Invoke has already converted the
    // arguments to the declared I4: "2" and 3.0 arrive as 2 and 3 and give 5.
    t.AddMethod(1, "Add", {VarType::I4, VarType::I4}, {"a", "b"}, VarType::I4, [](const auto& a, Variant* r) {
        *r = Variant::Long(a[0].LongValue() + a[1].LongValue());
        return S_OK;
    });
    // Both accessors hold stored by reference, so it has to be alive whenever the property is
    // invoked.
    t.AddProperty(
        2, "Value", VarType::I4, [&] { return Variant::Long(stored); },
        [&](const Variant& v) {
            stored = v.LongValue();
            return S_OK;
        });
    t.AddProperty(
        3, "Fixed", VarType::I4, [] { return Variant::Long(14); },
        [](const Variant&) { return CTL_E_SETNOTSUPPORTED; });
    DISPID id = 0;
    EXPECT_EQ(t.GetIDsOfNames("aDD", &id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(t.GetIDsOfNames("Sub", &id), DISP_E_UNKNOWNNAME);
    // A failed lookup overwrites the 1 left by the successful one, so a stale id cannot be
    // mistaken for a match.
    EXPECT_EQ(id, DISPID_UNKNOWN);

    Variant r;
    ExcepInfo e;
    // 99 is no valid argument index here, so the later 1 can only have been written by Invoke.
    unsigned argErr = 99;
    EXPECT_EQ(t.Invoke(1, DISPATCH_METHOD, {Variant::String("2"), Variant::Double(3)}, &r, &e, &argErr),
              S_OK);
    EXPECT_EQ(r, Variant::Long(5));
    EXPECT_EQ(t.Invoke(1, DISPATCH_METHOD, {Variant::Long(1), Variant::String("x")}, &r, &e, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);
    // Id 1 exists but is a method; asking for it as a property gives the same answer as the
    // unknown id 7 below.
    EXPECT_EQ(t.Invoke(1, DISPATCH_PROPERTYGET, {}, &r, &e, &argErr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(t.Invoke(2, DISPATCH_PROPERTYPUT, {Variant::String("9")}, &r, &e, &argErr), S_OK);
    EXPECT_EQ(t.Invoke(2, DISPATCH_PROPERTYGET, {}, &r, &e, &argErr), S_OK);
    EXPECT_EQ(r, Variant::Long(9));
    EXPECT_EQ(t.Invoke(2, DISPATCH_PROPERTYGET, {Variant::Long(1)}, &r, &e, &argErr), DISP_E_BADPARAMCOUNT);
    // The setter's own code is not returned directly: the caller gets DISP_E_EXCEPTION and finds
    // the original code in scode, with the table's name as source.
    EXPECT_EQ(t.Invoke(3, DISPATCH_PROPERTYPUT, {Variant::Long(1)}, &r, &e, &argErr), DISP_E_EXCEPTION);
    EXPECT_EQ(e.scode, CTL_E_SETNOTSUPPORTED);
    EXPECT_EQ(e.source, "_DTest");
    EXPECT_FALSE(e.description.isEmpty());
    EXPECT_EQ(t.Invoke(7, DISPATCH_METHOD, {}, &r, &e, &argErr), DISP_E_MEMBERNOTFOUND);
    TypeInfo info = t.Describe();
    ASSERT_EQ(info.members.size(), 3u);
    EXPECT_EQ(info.members[0].paramNames, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(info.members[1].kind, MemberKind::Property);
}

namespace {

// A sink that records what it receives and runs an action on each event.
class TestSink final : public ComObject<IDispatch> {
  public:
    // A new sink starts with one reference belonging to its creator, who must release it after
    // Advise.
    TestSink(std::vector<std::string>* log, std::string name, int* alive)
        : log_(log), name_(std::move(name)), alive_(alive) {
        ++*alive_;
    }
    ~TestSink() override { --*alive_; }
    std::function<void(int32_t)> onEvent;
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        return AnswerQuery<IDispatch>(this, iid, {IID_IDispatch}, out);
    }
    HRESULT GetTypeInfoCount(unsigned*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(unsigned, TypeInfo*) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const QString&, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, uint16_t, const std::vector<Variant>& args, Variant*, ExcepInfo*,
                   unsigned*) override {
        // Logging comes before the action, so an outer event is listed ahead of those fired from
        // inside it. The first argument is read unchecked, so every Fire must pass at least one.
        log_->push_back(name_ + std::to_string(args[0].LongValue()));
        if (onEvent) onEvent(args[0].LongValue());
        return S_OK;
    }

  private:
    std::vector<std::string>* log_;
    std::string name_;
    int* alive_;
};

// Lives on the stack, so Release only counts and never deletes; a final count of 1 shows that the
// connection point gave back every reference it took.
class Owner final : public IUnknown {
  public:
    HRESULT QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    uint32_t refs = 1;
};

}  // namespace

TEST(ConnectionPointTest, FiresToEverySinkReentrantlyWhileSinksComeAndGo) {
    // These three stand outside the inner block because the connection point and the sinks still
    // use them while being destroyed at its end.
    Owner owner;
    int alive = 0;
    std::vector<std::string> log;
    {
        const Guid events = Guid::Parse("{11111111-2222-3333-4444-666666666666}");
        ConnectionPoint cp(&owner, events);
        auto* a = new TestSink(&log, "a", &alive);
        auto* b = new TestSink(&log, "b", &alive);
        auto* c = new TestSink(&log, "c", &alive);
        uint32_t ca = 0, cb = 0, cc = 0;
        ASSERT_EQ(cp.Advise(a, &ca), S_OK);
        ASSERT_EQ(cp.Advise(b, &cb), S_OK);
        // b, on the first event, fires again (nested), unadvises c and itself and advises a newcomer.
        b->onEvent = [&](int32_t command) {
            // Without this guard the nested event 2 would fire again from here and recurse without
            // end.
            if (command != 1) return;
            cp.Fire(1, {Variant::Long(2)});
            cp.Unadvise(cc);
            // This removes b while its own action is running; the reference held by the delivery
            // keeps b, and with it this lambda, alive until Invoke returns.
            cp.Unadvise(cb);
            auto* d = new TestSink(&log, "d", &alive);
            uint32_t cd = 0;
            cp.Advise(d, &cd);
            d->Release();
        };
        // Advised last, so c comes after b in delivery order; this also fills cc, which b's action
        // captured by reference, before any event fires.
        ASSERT_EQ(cp.Advise(c, &cc), S_OK);
        // With the creator's references dropped, the connections alone keep the sinks alive.
        a->Release();
        b->Release();
        c->Release();
        EXPECT_EQ(alive, 3);
        cp.Fire(1, {Variant::Long(1)});
        // The nested event reached all three; c was unadvised before the outer event got to it; the
        // newcomer only sees later events.
        EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2", "c2"}));
        EXPECT_EQ(alive, 2);  // b and c are gone once the delivery let go of them
        log.clear();
        cp.Fire(1, {Variant::Long(3)});
        EXPECT_EQ(log, (std::vector<std::string>{"a3", "d3"}));
        EXPECT_EQ(cp.Unadvise(cb), CONNECT_E_NOCONNECTION);
        uint32_t bad = 0;
        EXPECT_EQ(cp.Advise(nullptr, &bad), E_POINTER);
    }
    // Destroying the connection point releases a and d, which were still advised.
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(owner.refs, 1u);
}

TEST(PropertyBagTest, ReadsWithoutCaseAndCoercesToTheAskedType) {
    ComPtr<MemoryPropertyBag> bag = MemoryPropertyBag::Create();
    bag->Write("Http_Port", Variant::String("8080"));
    bag->Write("name", Variant::String("cam"));
    // The type already in the Variant tells Read what to convert to, so the stored text "8080"
    // comes back as a Long.
    Variant v = Variant::OfType(VarType::I4);
    EXPECT_EQ(bag->Read("http_port", &v), S_OK);
    EXPECT_EQ(v, Variant::Long(8080));
    v = Variant::OfType(VarType::I4);
    EXPECT_EQ(bag->Read("name", &v), DISP_E_TYPEMISMATCH);
    v = Variant();
    EXPECT_EQ(bag->Read("missing", &v), E_INVALIDARG);

    PropExchange load(bag.Get(), true);
    int32_t port = 5;
    QString name;
    EXPECT_TRUE(load.ExchangeLong("HTTP_PORT", port, 0));
    EXPECT_EQ(port, 8080);
    // A value that cannot be converted returns false but still assigns the default, so port goes
    // from 8080 to 3.
    EXPECT_FALSE(load.ExchangeLong("name", port, 3));
    EXPECT_EQ(port, 3);
    // With no bag at all, loading assigns the default and counts as success, unlike the failed
    // conversion above.
    PropExchange reset(nullptr, true);
    EXPECT_TRUE(reset.ExchangeString("name", name, "default"));
    EXPECT_EQ(name, "default");
}
