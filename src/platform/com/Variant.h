#pragma once
// A dispatch value and the conversions a script host's values go through on their way to a typed
// parameter: numbers, numeric strings, booleans, empty and null. A string value may be null (no string
// at all), which is kept apart from the empty string.
#include <QString>
#include <cstdint>

#include "platform/com/Com.h"

namespace platform {

class Variant {
  public:
    Variant() = default;  // Empty
    static Variant Null();
    static Variant Long(int32_t v);
    static Variant Double(double v);
    static Variant Bool(bool v);
    static Variant String(const QString& text);  // never null, even for an empty text
    static Variant NullString();                 // a string value without a string
    static Variant OfType(VarType type);         // the type's zero value, as a request for Read

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    int32_t LongValue() const { return long_; }
    double DoubleValue() const { return double_; }
    bool BoolValue() const { return bool_; }
    // The string of a BStr value; null for a null string or another type.
    const QString* StringValue() const { return type_ == VarType::BStr && !nullString_ ? &text_ : nullptr; }

    bool operator==(const Variant& o) const;
    // A readable form for logs and tests: 5, 1.5, "text", null string, null, empty, true.
    QString Describe() const;

  private:
    VarType type_ = VarType::Empty;
    int32_t long_ = 0;
    double double_ = 0;
    bool bool_ = false;
    bool nullString_ = false;
    QString text_;
};

// Converts `in` to `type` as the dispatch layer does for a typed parameter:
// - to I4: doubles and numeric strings (surrounding blanks allowed) round half to even; true is -1;
//   Empty is 0; Null, an empty or non-numeric string give DISP_E_TYPEMISMATCH; a value outside the
//   32-bit range gives DISP_E_OVERFLOW;
// - to BStr: numbers and booleans become their text; Empty becomes the empty string; Null and a null
//   string become the null string;
// - to Bool: zero is false, every other number true; strings "true"/"false" or numeric;
// - to R8: numbers, booleans, numeric strings.
HRESULT ChangeType(const Variant& in, VarType type, Variant* out);

}  // namespace platform
