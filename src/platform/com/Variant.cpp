/*
 * Builds tagged values and converts them between types. The factories set the tag and the one
 * field that belongs to it, leaving the others at their defaults. ChangeType first copies a value
 * that already has the wanted type, then branches on the target and after that on the source. Text
 * headed for a number goes through ParseNumber, and anything headed for I4 from a double or text
 * ends in DoubleToLong, so both round and overflow alike.
 */
#include "platform/com/Variant.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace platform {

Variant Variant::Null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

Variant Variant::Long(int32_t value) {
    Variant v;
    v.type_ = VarType::I4;
    v.long_ = value;
    return v;
}

Variant Variant::Double(double value) {
    Variant v;
    v.type_ = VarType::R8;
    v.double_ = value;
    return v;
}

Variant Variant::Bool(bool value) {
    Variant v;
    v.type_ = VarType::Bool;
    v.bool_ = value;
    return v;
}

Variant Variant::String(const QString& text) {
    Variant v;
    v.type_ = VarType::BStr;
    v.text_ = text;
    return v;
}

Variant Variant::NullString() {
    Variant v;
    v.type_ = VarType::BStr;
    v.nullString_ = true;
    return v;
}

// BStr yields an empty but present string, not a null one, and Empty falls out of the switch to
// the default-constructed value.
Variant Variant::OfType(VarType type) {
    switch (type) {
        case VarType::Null:
            return Null();
        case VarType::I4:
            return Long(0);
        case VarType::R8:
            return Double(0);
        case VarType::BStr:
            return String(QString());
        case VarType::Bool:
            return Bool(false);
        case VarType::Empty:
            break;
    }
    return Variant();
}

// Nothing is converted, so Long(1) and Double(1) differ. Two Nulls are equal, and a null string
// equals another null string but not an empty one.
bool Variant::operator==(const Variant& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case VarType::I4:
            return long_ == o.long_;
        case VarType::R8:
            return double_ == o.double_;
        case VarType::Bool:
            return bool_ == o.bool_;
        case VarType::BStr:
            return nullString_ == o.nullString_ && (nullString_ || text_ == o.text_);
        case VarType::Empty:
        case VarType::Null:
            return true;
    }
    return false;
}

QString Variant::Describe() const {
    switch (type_) {
        case VarType::Empty:
            return QStringLiteral("empty");
        case VarType::Null:
            return QStringLiteral("null");
        case VarType::I4:
            return QString::number(long_);
        case VarType::R8:
            // Seventeen digits are enough to identify a double exactly, at the price of output
            // such as 0.10000000000000001 for 0.1.
            return QString::number(double_, 'g', 17);
        case VarType::Bool:
            return bool_ ? QStringLiteral("true") : QStringLiteral("false");
        case VarType::BStr:
            // The quotes tell a string holding the word null from a Null value or a null string.
            return nullString_ ? QStringLiteral("null string") : QLatin1Char('"') + text_ + QLatin1Char('"');
    }
    return QString();
}

namespace {

// Parses a numeric text the way the dispatch layer reads numbers: C locale, blanks around allowed.
bool ParseNumber(const QString& text, double* out) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok || std::isnan(d)) return false;
    *out = d;
    return true;
}

HRESULT DoubleToLong(double d, int32_t* out) {
    // NaN compares false with both limits below and would reach the cast, whose result is then
    // undefined.
    if (!std::isfinite(d)) return DISP_E_OVERFLOW;
    double r = std::nearbyint(d);  // the default rounding mode: half to even
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and fits, while
    // 2147483647.5 rounds to 2147483648 and overflows.
    if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return DISP_E_OVERFLOW;
    *out = static_cast<int32_t>(r);
    return S_OK;
}

QString NumberText(double d) {
    // The size limit keeps the cast within range and excludes infinity. So 3.0 gives "3", 1e15
    // gives "1e+15", and 0.1 stays "0.1" because fifteen digits hide its binary remainder.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<long long>(d));
    return QString::number(d, 'g', 15);
}

}  // namespace

// The output is written only on success, and only after the input has been read, so both may be
// the same variant.
HRESULT ChangeType(const Variant& in, VarType type, Variant* out) {
    if (in.Type() == type) {
        *out = in;
        return S_OK;
    }
    switch (type) {
        // Every source is accepted, Null included, and its value is dropped.
        case VarType::Empty:
            *out = Variant();
            return S_OK;
        case VarType::I4: {
            int32_t v = 0;
            switch (in.Type()) {
                case VarType::Empty:
                    break;
                case VarType::Bool:
                    // True is -1, all bits set, so 2 converted to Bool and back to I4 comes out as
                    // -1.
                    v = in.BoolValue() ? -1 : 0;
                    break;
                case VarType::R8: {
                    HRESULT hr = DoubleToLong(in.DoubleValue(), &v);
                    if (Failed(hr)) return hr;
                    break;
                }
                case VarType::BStr: {
                    double d = 0;
                    const QString* s = in.StringValue();
                    // Text that is no number is a type mismatch, but "3000000000" parses and then
                    // fails as an overflow. " 2.5 " gives 2.
                    if (!s || !ParseNumber(*s, &d)) return DISP_E_TYPEMISMATCH;
                    HRESULT hr = DoubleToLong(d, &v);
                    if (Failed(hr)) return hr;
                    break;
                }
                // Only Null gets here, since an I4 source was copied at the top.
                default:
                    return DISP_E_TYPEMISMATCH;
            }
            *out = Variant::Long(v);
            return S_OK;
        }
        case VarType::R8: {
            double d = 0;
            switch (in.Type()) {
                case VarType::Empty:
                    break;
                case VarType::Bool:
                    d = in.BoolValue() ? -1 : 0;
                    break;
                case VarType::I4:
                    d = in.LongValue();
                    break;
                case VarType::BStr: {
                    const QString* s = in.StringValue();
                    if (!s || !ParseNumber(*s, &d)) return DISP_E_TYPEMISMATCH;
                    break;
                }
                default:
                    return DISP_E_TYPEMISMATCH;
            }
            *out = Variant::Double(d);
            return S_OK;
        }
        // Numbers are compared with zero without rounding, so 0.4 is true here although it
        // converts to 0 as I4.
        case VarType::Bool: {
            bool b = false;
            switch (in.Type()) {
                case VarType::Empty:
                    break;
                case VarType::I4:
                    b = in.LongValue() != 0;
                    break;
                case VarType::R8:
                    b = in.DoubleValue() != 0;
                    break;
                case VarType::BStr: {
                    const QString* s = in.StringValue();
                    if (!s) return DISP_E_TYPEMISMATCH;
                    QString t = s->trimmed();
                    double d = 0;
                    // The words are tried before the number. "TRUE" and "0.5" are true, " 0.0 " is
                    // false, and "yes" or an empty text is a mismatch.
                    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                        b = true;
                    } else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                        b = false;
                    } else if (ParseNumber(t, &d)) {
                        b = d != 0;
                    } else {
                        return DISP_E_TYPEMISMATCH;
                    }
                    break;
                }
                default:
                    return DISP_E_TYPEMISMATCH;
            }
            *out = Variant::Bool(b);
            return S_OK;
        }
        // Every other source type has a text form, so this target does not fail for them. "True"
        // and "False" convert back to Bool but not to I4 or R8, because they are not numeric.
        case VarType::BStr:
            switch (in.Type()) {
                case VarType::Empty:
                    *out = Variant::String(QString());
                    return S_OK;
                // Null survives as a string without text, where the numeric and Bool targets
                // reject it.
                case VarType::Null:
                    *out = Variant::NullString();
                    return S_OK;
                case VarType::I4:
                    *out = Variant::String(QString::number(in.LongValue()));
                    return S_OK;
                case VarType::R8:
                    *out = Variant::String(NumberText(in.DoubleValue()));
                    return S_OK;
                case VarType::Bool:
                    *out = Variant::String(in.BoolValue() ? QStringLiteral("True") : QStringLiteral("False"));
                    return S_OK;
                default:
                    return DISP_E_TYPEMISMATCH;
            }
        // Only Null itself converts to Null, through the copy at the top.
        case VarType::Null:
            return DISP_E_TYPEMISMATCH;
    }
    return DISP_E_TYPEMISMATCH;
}

}  // namespace platform
