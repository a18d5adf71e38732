#include "pdf/object_store.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QUtil.hh>

#include "pdf/object_table.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_values.h"

namespace editor {
namespace {

// Whether `target` lies in the direct part of `root`. Bounded: a value
// past the budget is taken as safe rather than walked for ever.
bool ContainsDirectly(QPDFObjectHandle root, const void* target) {
    constexpr int kBudget = 1 << 20;
    std::vector<QPDFObjectHandle> pending{root};
    int visited = 0;
    while (!pending.empty() && visited++ < kBudget) {
        QPDFObjectHandle h = pending.back();
        pending.pop_back();
        if (h.getObjectPtr() == target) return true;
        if (h.isIndirect()) continue;
        if (h.isDictionary()) {
            for (const auto& key : h.getKeys()) pending.push_back(h.getKey(key));
        } else if (h.isArray()) {
            const int n = h.getArrayNItems();
            for (int i = 0; i < n; ++i) pending.push_back(h.getArrayItem(i));
        }
    }
    return false;
}

}  // namespace

QPDFObjectHandle StorableValue(PdfObject* value, PdfDocument* doc, const QPDFObjectHandle& container) {
    value = objects::Target(value);
    if (value == nullptr) return {};
    if (value->Compact()) {
        // A qpdf container holds qpdf objects: the record becomes one.
        const bool stream = objects::CompactStream(value) != nullptr;
        if (stream && doc == nullptr) return {};
        // An indirect object of another document (made by the editor).
        if (value->body->number != 0 && doc != nullptr && value->owner != doc) return {};
        if (doc != nullptr && value->owner == nullptr && !objects::Attach(value, doc)) return {};
        if (objects::ToQpdf(value, doc).isInitialized() == false) return {};
        if (stream && value->owner != doc) return {};
    }
    QPDFObjectHandle h = value->object;
    if (h.isIndirect()) {
        if (doc != nullptr && h.getOwningQPDF() != &doc->Qpdf()) return {};
        return h;
    }
    if (container.isInitialized() && ContainsDirectly(h, container.getObjectPtr())) return {};
    if (doc != nullptr) objects::Attach(value, doc);
    return h;
}

compact::Value NumberValue(float value) {
    if (!std::isfinite(value)) return compact::Value::Integer(0);
    const double v = std::clamp(static_cast<double>(value), -kMaxCoordinate, kMaxCoordinate);
    if (std::trunc(v) == v && std::fabs(v) < 2147483648.0) return compact::Value::Integer(static_cast<long long>(v));
    return compact::Value::Real(QUtil::double_to_string(v, 0));
}

QPDFObjectHandle NumberObject(float value) {
    if (!std::isfinite(value)) return QPDFObjectHandle::newInteger(0);
    // Beyond readers' limit a real would be written as an integer none reads.
    const double v = std::clamp(static_cast<double>(value), -kMaxCoordinate, kMaxCoordinate);
    if (std::trunc(v) == v && std::fabs(v) < 2147483648.0)
        return QPDFObjectHandle::newInteger(static_cast<long long>(v));
    return QPDFObjectHandle::newReal(v, 0);
}

}  // namespace editor
