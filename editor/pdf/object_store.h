// Putting a value into a dictionary or array of a document: what the value
// must become first, so that qpdf can write it.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/compact_objects.h"

namespace editor {

class PdfDocument;
struct PdfObject;

// The qpdf object to store for `value` in `container`, which belongs to
// `doc` (null while unattached). Indirect values are stored as themselves
// (qpdf writes references); a pending stream is attached to `doc` first;
// a direct value moves to `doc`. Uninitialised when it cannot be stored:
// an indirect object of another document, a pending stream without a
// document, or a value that contains the container (a direct cycle would
// never end when written).
QPDFObjectHandle StorableValue(PdfObject* value, PdfDocument* doc, const QPDFObjectHandle& container);

// The same as a compact value.
compact::Value NumberValue(float value);

// A number object for a float: an integer when it is one, else a real;
// 0 for values that are not finite.
QPDFObjectHandle NumberObject(float value);

}  // namespace editor
