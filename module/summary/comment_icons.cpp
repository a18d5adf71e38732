/*
 * Turns PNG resources into bitmaps and paints them as comment icons on summary pages.
 * LoadPngBitmap feeds a resource to the host's decoder through small callbacks that share its size
 * in a global. DrawCommentIcon picks a slot in SummaryOptions by the comment's type or markup
 * kind, and the first use of a slot has MakeIconImage build an image object with a soft mask. The
 * object number stays in the options, so later icons of that slot only add a resource name and a
 * few operators to their page.
 */
#include "summary/comment_icons.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/host_strings.h"
#include "mfc/afxwin.h"
#include "summary/content_writer.h"
#include "summary/page_comments.h"
#include "summary/page_extract.h"
#include "win32/windows.h"

namespace annotix {
namespace {

// Size of the PNG resource being decoded, read by the stream's size
// callback; loads run one at a time on the user-interface thread.
uint64_t g_pngResourceSize = 0;

// The stream callbacks the host calls: nothing in them can throw.
int32_t ReadResource(void* data, void* destination, uint64_t offset, uint64_t count) noexcept {
    // The offset is checked first so that the subtraction cannot wrap, and `offset + count` is
    // avoided because it could overflow. With a size of 100, offset 90 and count 20 are refused,
    // since only 10 bytes remain.
    if (!data || !destination || offset > g_pngResourceSize || count > g_pngResourceSize - offset) return 0;
    std::memcpy(destination, static_cast<const uint8_t*>(data) + offset, count);
    return 1;
}

uint64_t ResourceLength(void*) noexcept { return g_pngResourceSize; }

// Nothing to free: the bytes are a locked resource that belongs to the loaded module.
void ReleaseResource(void*) noexcept {}

// The bitmap slot and its cache entry for a comment; false when its kind
// has no icon.
bool ChooseSlot(const CommentRecord* comment, SummaryOptions* options, Bitmap*& bitmap, uint32_t*& objectNumber) {
    // Both results point into `options`, so a number written through `objectNumber` is remembered
    // for the next comment of the same slot.
    const int32_t kind = comment->type;
    if (kind >= 0 && kind <= 14) {
        bitmap = &options->iconBitmaps[kind];
        objectNumber = &options->iconObjectNumbers[kind];
        return true;
    }
    if (kind != kCommentProjection) return false;
    // Indexed by GetMarkupKind, whose results are 0 to 4. Subtype "RD3" gives kind 2 and so slot
    // 3; kind 0 gives -1 and falls back to the general icon at index 16.
    static constexpr int32_t kMarkupSlot[5] = {-1, 1, 3, 2, 0};
    const int32_t slot = kMarkupSlot[GetMarkupKind(comment)];
    if (slot < 0) {
        bitmap = &options->iconBitmaps[16];
        objectNumber = &options->iconObjectNumbers[16];
    } else {
        bitmap = &options->markupIconBitmaps[slot];
        objectNumber = &options->markupIconObjectNumbers[slot];
    }
    return true;
}

// The bitmap's rows of `bytesPerPixel` each, without row padding.
std::string PackedRows(Bitmap bitmap, int32_t bytesPerPixel) {
    const int32_t width = host::BitmapGetWidth(bitmap), height = host::BitmapGetHeight(bitmap);
    const int32_t pitch = host::BitmapGetPitch(bitmap);
    const uint8_t* buffer = host::BitmapGetBuffer(bitmap);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    std::string rows;
    // An empty string stands for failure. The pitch test keeps the copy below from reading past a
    // row, for instance when the bitmap has fewer bytes per pixel than the caller says.
    if (!buffer || width <= 0 || height <= 0 || pitch < static_cast<int32_t>(rowBytes)) return rows;
    // PDF image data at 8 bits per component has no padding between rows. A row of 14 RGB pixels
    // takes 42 bytes; with a pitch of 44 the last 2 are dropped.
    for (int32_t y = 0; y < height; ++y)
        rows.append(reinterpret_cast<const char*>(buffer) + static_cast<std::size_t>(y) * pitch, rowBytes);
    return rows;
}

// An image XObject of the summary document over the bitmap's rows; its
// object number, 0 on failure.
uint32_t NewImage(PDDoc summaryDoc, Bitmap bitmap, const char* colourSpace, int32_t bytesPerPixel) {
    // `bytesPerPixel` must match the components of `colourSpace` at 8 bits each: 3 for DeviceRGB,
    // 1 for DeviceGray.
    const std::string rows = PackedRows(bitmap, bytesPerPixel);
    if (rows.empty()) return 0;
    PDObj stream = host::StreamNew();
    PDObj dict = host::DictNew();
    host::DictSetName(dict, "Type", "XObject");
    host::DictSetName(dict, "Subtype", "Image");
    host::DictSetInteger(dict, "Width", host::BitmapGetWidth(bitmap));
    host::DictSetInteger(dict, "Height", host::BitmapGetHeight(bitmap));
    host::DictSetName(dict, "ColorSpace", colourSpace);
    host::DictSetInteger(dict, "BitsPerComponent", 8);
    host::StreamSetData(stream, nullptr, 0, dict);
    // Fetched again so that the entries added below go into the dictionary the stream actually
    // holds.
    dict = host::StreamGetDict(stream);

    uint8_t* encoded = nullptr;
    int32_t encodedLength = 0;
    if (host::FlateEncode(reinterpret_cast<const uint8_t*>(rows.data()), static_cast<int32_t>(rows.size()), &encoded,
                          &encodedLength) &&
        encoded && encodedLength > 0) {
        // Set only on this branch, because a reader would try to inflate the raw rows stored by
        // the other one.
        host::DictSetName(dict, "Filter", "FlateDecode");
        host::DictSetInteger(dict, "Length", encodedLength);
        host::StreamSetDataEx(stream, encoded, encodedLength, 1, 0);
    } else {
        // Without the encoder the rows are stored as they are.
        SetStreamText(stream, rows);
    }
    return host::PDDocAddIndirectObject(summaryDoc, stream);
}

// A PDF RGB image has no alpha channel, so the transparency becomes a second, grey image attached
// as /SMask. Without a colour image the result is 0; if only the mask fails, the icon is still
// returned and draws opaque.
uint32_t MakeIconImage(PDDoc summaryDoc, Bitmap bitmap) {
    Bitmap colour = ConvertIconBitmap(bitmap, annotix_sdk::kBitmapRgb24);
    const uint32_t image = colour ? NewImage(summaryDoc, colour, "DeviceRGB", 3) : 0;
    host::BitmapDestroy(colour);
    if (!image) return 0;
    Bitmap alpha = ConvertIconBitmap(bitmap, annotix_sdk::kBitmapAlpha8);
    const uint32_t mask = alpha ? NewImage(summaryDoc, alpha, "DeviceGray", 1) : 0;
    host::BitmapDestroy(alpha);
    if (mask) {
        PDObj imageObject = host::ObjGetDirect(host::RefNew(summaryDoc, image));
        host::DictSetReference(host::StreamGetDict(imageObject), "SMask", summaryDoc, mask);
    }
    return image;
}

PDObj ChildDict(PDObj parent, const char* key, PDDoc doc) {
    if (PDObj existing = host::DictGetDict(parent, key)) return existing;
    host::DictSetAt(parent, key, host::DictNew(), doc);
    // Read back from the parent, so the caller edits the stored dictionary.
    return host::DictGetDict(parent, key);
}

}  // namespace

// The result indexes the slot table in ChooseSlot, so a new kind needs an entry there too. A null
// comment, a missing reference and an unknown subtype all give 0.
int32_t GetMarkupKind(const CommentRecord* comment) {
    if (!comment) return 0;
    PDObj reference = host::DictGetDict(host::DictGetDict(comment->annotDict, "ExData"), "M3DREF");
    if (!reference) return 0;
    const std::string subtype = CAX_PageExtract::GetNameOr(reference, "Subtype", "");
    if (subtype == "AD3") return 1;
    if (subtype == "RD3") return 2;
    if (subtype == "PD3") return 3;
    if (subtype == "LD3") return 4;
    return 0;
}

// The host's 24-bit format stores a 0xAARRGGBB value as the bytes red, green,
// blue, so the value is kept as it is with the alpha made opaque.
Bitmap ConvertIconBitmap(Bitmap source, int32_t format) {
    const int32_t width = host::BitmapGetWidth(source), height = host::BitmapGetHeight(source);
    if (width <= 0 || height <= 0) return nullptr;
    Bitmap copy = host::BitmapNew();
    if (!copy) return nullptr;
    if (!host::BitmapCreate(copy, width, height, format, nullptr, 0)) {
        host::BitmapDestroy(copy);
        return nullptr;
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = host::BitmapGetPixel(source, x, y);
            // A pixel 0x80FF0000, half-transparent red, becomes 0x80000000 in the alpha copy and
            // 0xFFFF0000 in the colour copy.
            host::BitmapSetPixel(copy, x, y,
                                 format == annotix_sdk::kBitmapAlpha8 ? (v & 0xFF000000u) : (v | 0xFF000000u));
        }
    }
    return copy;
}

void DrawCommentIcon(const CommentRecord* comment, PDDoc summaryDoc, CommentAnchor& anchor, SummaryOptions* options,
                     const CAX_PageComments& writer) {
    if (!comment || !options || !anchor.page) return;
    Bitmap* bitmap = nullptr;
    uint32_t* objectNumber = nullptr;
    // A comment without an icon slot, or whose bitmap did not load, is left without an icon and
    // the page stays unchanged.
    if (!ChooseSlot(comment, options, bitmap, objectNumber) || !*bitmap) return;
    // 0 means not made yet, and a failed attempt leaves it at 0, so the next comment tries again.
    // The number is valid only within `summaryDoc`, so one set of options must not serve two
    // summary documents.
    if (*objectNumber == 0) *objectNumber = MakeIconImage(summaryDoc, *bitmap);
    if (*objectNumber == 0) return;

    PDObj xobjects = ChildDict(ChildDict(anchor.page, "Resources", summaryDoc), "XObject", summaryDoc);
    if (!xobjects) return;
    const std::string name = CAX_PageExtract::UniqueResourceName("KZIO", xobjects);
    host::DictSetReference(xobjects, name.c_str(), summaryDoc, *objectNumber);

    // The caller's anchor itself is moved. From x 100 and y 700 it goes to x 86, or 102 when
    // written right to left, and y 685.
    anchor.x += writer.rightToLeft ? 2.0f : -14.0f;
    anchor.y -= 15.0f;
    // An image fills the unit square, so the matrix scales it to its pixel size, one point per
    // pixel. q and Q keep that matrix from affecting later page content.
    const std::string content = "q " + FormatNumber(host::BitmapGetWidth(*bitmap)) + " 0 0 " +
                                FormatNumber(host::BitmapGetHeight(*bitmap)) + " " + FormatNumber(anchor.x) + " " +
                                FormatNumber(anchor.y) + " cm /" + name + " Do Q\n";
    AppendPageContent(summaryDoc, anchor.page, content, nullptr, -1);
}

Bitmap LoadPngBitmap(int32_t id) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HMODULE instance = AfxGetInstanceHandle();
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(static_cast<UINT_PTR>(id)), u"PNG");
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(instance, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return nullptr;
    // Must be set before the stream is created, because ReadResource and ResourceLength take the
    // size from here.
    g_pngResourceSize = SizeofResource(instance, resource);

    MemoryStreamDesc desc{};
    desc.size = sizeof(MemoryStreamDesc);
    // The descriptor wants a writable pointer, but ReadResource only copies out of it.
    desc.data = const_cast<void*>(bytes);
    desc.read = &ReadResource;
    desc.length = &ResourceLength;
    desc.release = &ReleaseResource;
    HostStream stream = host::StreamNewFromMemory(&desc);
    return stream ? host::BitmapDecodeStream(stream) : nullptr;
}

}  // namespace annotix
