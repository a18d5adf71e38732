// Reading typed values out of qpdf objects without throwing: every helper
// resolves references and gives its fallback for a wrong type or an object
// qpdf cannot read.
#pragma once

#include <cstdint>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "annotix/host_types.h"

namespace editor {

struct PdfObject;

// "/Rect" for "Rect" (a key given with its slash is kept); empty for null
// or empty keys.
std::string PdfKey(const char* key);

// The dictionary qpdf holds that the object is or stands for (a stream's
// dictionary, a compact stream's too); uninitialised otherwise, compact
// dictionaries included.
QPDFObjectHandle DictOf(const PdfObject* object);
// The dictionary as code that reads through qpdf reads it: DictOf, or a
// detached qpdf copy of a record read from a source's file.
QPDFObjectHandle ReadableDictOf(const PdfObject* object);
// The array the object is or refers to; uninitialised otherwise.
QPDFObjectHandle ArrayOf(const PdfObject* object);

// The value under the key as stored; uninitialised when absent.
QPDFObjectHandle ValueOf(QPDFObjectHandle dict, const std::string& key);
// The same, for keys that are mostly there: one look-up when the key is
// there, an allocation by qpdf when it is not (ValueOf: three and none).
QPDFObjectHandle LikelyValueOf(QPDFObjectHandle dict, const std::string& key);
// Whether the dictionary has a value other than null under the key.
bool HasValue(QPDFObjectHandle dict, const std::string& key);

bool IsDictionary(QPDFObjectHandle value);
bool IsArray(QPDFObjectHandle value);
bool IsStream(QPDFObjectHandle value);

// Integers and reals; false for anything else.
bool NumberOf(QPDFObjectHandle value, double& out);
// Truncated toward zero and clamped; 0 for NaN.
int32_t ToInt32(double value);
uint32_t ToUInt32(double value);

// A name's text without its slash, or a string's bytes; empty otherwise.
std::string NameBytes(QPDFObjectHandle value);

// The largest magnitude of a coordinate taken from a document or written
// into one: readers' integer limit (some refuse integers of 2^63 and more
// outright, and a large real is written with the digits of an integer).
inline constexpr double kMaxCoordinate = 2147483647.0;
// Finite and within kMaxCoordinate.
bool IsUsableCoordinate(double value);

// The first four elements as left, bottom, right, top; an element that is
// missing or no number gives 0. An element beyond kMaxCoordinate makes the
// rectangle absent: all 0.
FloatRect RectOf(QPDFObjectHandle array);
// An array of at least four usable coordinates, normalised; false otherwise.
bool ReadBox(QPDFObjectHandle value, FloatRect& out);

}  // namespace editor
