/*
 * Wraps qpdf's object calls so that a wrong type, an uninitialised handle or an exception ends in
 * a fallback value. DictOf, ReadableDictOf and ArrayOf go from an editor object to a qpdf handle,
 * ValueOf and its relatives look up a key in it, and NumberOf and the rectangle readers turn the
 * result into plain numbers. A failed step yields an uninitialised handle, which the later helpers
 * accept, so calls can be chained without checks between them.
 */
#include "pdf/pdf_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/geometry.h"
#include "pdf/object_table.h"

namespace editor {

// A lone slash gives an empty string too, which the look-ups below treat as an absent key.
std::string PdfKey(const char* key) {
    if (key == nullptr || key[0] == '\0') return {};
    if (key[0] == '/') return key[1] != '\0' ? std::string(key) : std::string();
    return std::string("/") + key;
}

QPDFObjectHandle DictOf(const PdfObject* object) {
    if (object == nullptr) return {};
    if (object->Compact()) {
        // A compact stream's dictionary may be one qpdf holds.
        const PdfObject* dict = objects::DictRecord(const_cast<PdfObject*>(object));
        // The tests against the object itself and for a compact record keep the recursion to a
        // single further step, into a record with a qpdf handle.
        return dict != nullptr && dict != object && !dict->Compact() ? DictOf(dict) : QPDFObjectHandle();
    }
    try {
        QPDFObjectHandle h = object->object;
        if (h.isDictionary()) return h;
        if (h.isStream()) return h.getDict();
    } catch (...) {}
    return {};
}

QPDFObjectHandle ReadableDictOf(const PdfObject* object) {
    if (object != nullptr && object->Compact())
        if (QPDFObjectHandle copy = objects::DetachedQpdf(object); copy.isDictionary()) return copy;
    return DictOf(object);
}

QPDFObjectHandle ArrayOf(const PdfObject* object) {
    if (object == nullptr || object->Compact()) return {};
    return IsArray(object->object) ? object->object : QPDFObjectHandle();
}

QPDFObjectHandle ValueOf(QPDFObjectHandle dict, const std::string& key) {
    if (key.empty() || !IsDictionary(dict)) return {};
    try {
        if (!dict.hasKey(key)) return {};
        return dict.getKey(key);
    } catch (...) {
        return {};
    }
}

// qpdf returns a null object for a missing key, so a stored null and a missing key look the same
// here: both come back uninitialised.
QPDFObjectHandle LikelyValueOf(QPDFObjectHandle dict, const std::string& key) {
    if (key.empty() || !IsDictionary(dict)) return {};
    try {
        QPDFObjectHandle value = dict.getKey(key);
        if (value.isNull()) return {};
        return value;
    } catch (...) {
        return {};
    }
}

bool HasValue(QPDFObjectHandle dict, const std::string& key) {
    if (key.empty() || !IsDictionary(dict)) return false;
    try {
        return dict.hasKey(key);
    } catch (...) {
        return false;
    }
}

// The handle is tested for being initialised before its type is asked, as a default-made handle
// refers to no object.
bool IsDictionary(QPDFObjectHandle value) {
    try {
        return value.isInitialized() && value.isDictionary();
    } catch (...) {
        return false;
    }
}

bool IsArray(QPDFObjectHandle value) {
    try {
        return value.isInitialized() && value.isArray();
    } catch (...) {
        return false;
    }
}

bool IsStream(QPDFObjectHandle value) {
    try {
        return value.isInitialized() && value.isStream();
    } catch (...) {
        return false;
    }
}

// The caller's out keeps its old value when the result is false.
bool NumberOf(QPDFObjectHandle value, double& out) {
    try {
        if (!value.isInitialized()) return false;
        if (value.isInteger()) {
            out = static_cast<double>(value.getIntValue());
            return true;
        }
        if (value.isReal()) {
            out = value.getNumericValue();
            return true;
        }
    } catch (...) {}
    return false;
}

int32_t ToInt32(double v) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    // The range is tested before the cast, since converting a double outside it is undefined: 3e9
    // gives 2147483647, -7.9 gives -7.
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

uint32_t ToUInt32(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    v = std::trunc(v);
    if (v >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

std::string NameBytes(QPDFObjectHandle v) {
    try {
        if (!v.isInitialized()) return {};
        if (v.isName()) return v.getName().substr(1);
        if (v.isString()) return v.getStringValue();
    } catch (...) {}
    return {};
}

bool IsUsableCoordinate(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate; }

FloatRect RectOf(QPDFObjectHandle array) {
    float v[4] = {0, 0, 0, 0};
    if (IsArray(array)) {
        try {
            const int n = std::min(array.getArrayNItems(), 4);
            for (int i = 0; i < n; ++i) {
                double d = 0;
                // A bad element leaves its slot at 0 and the others keep their places: [10 (x) 30
                // 40] gives 10, 0, 30, 40.
                if (!NumberOf(array.getArrayItem(i), d)) continue;
                if (!IsUsableCoordinate(d)) return {};
                v[i] = static_cast<float>(d);
            }
        } catch (...) {}
    }
    return {v[0], v[1], v[2], v[3]};
}

bool ReadBox(QPDFObjectHandle value, FloatRect& out) {
    if (!IsArray(value)) return false;
    try {
        if (value.getArrayNItems() < 4) return false;
        double v[4];
        for (int i = 0; i < 4; ++i)
            if (!NumberOf(value.getArrayItem(i), v[i]) || !IsUsableCoordinate(v[i])) return false;
        // The result is stored after the four checks have passed, so a rejected box leaves the
        // caller's value as it was.
        out = geometry::Normalized(
            {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])});
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace editor
