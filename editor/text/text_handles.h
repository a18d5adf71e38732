// Handles of the text engine: each is the address of the object named
// beside it. Conversions only; font maps and layouts are looked up live
// (text::LiveMap, text::LiveFont, the layout table).
#pragma once

#include "annotix/host_types.h"

namespace editor::text {

class FontMap;
class Layout;
struct MapFont;

inline ::FontMap ToHandle(FontMap* map) { return reinterpret_cast<::FontMap>(map); }
inline TextLayout ToHandle(Layout* layout) { return reinterpret_cast<TextLayout>(layout); }
inline HostFont ToHandle(MapFont* font) { return reinterpret_cast<HostFont>(font); }

}  // namespace editor::text
