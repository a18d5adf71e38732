// Table 118: saving. A saver is bound to one document and refuses to save
// once that document has been closed.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "hft/host_ops.h"
#include "pdf/pdf_handles.h"
#include "pdf/pdf_saver.h"
#include "pdf/saver_objects.h"

namespace editor {
namespace {

struct SaverObject {
    PdfDocument* doc;
};

std::mutex g_lock;
std::unordered_map<Saver, std::unique_ptr<SaverObject>>& Live() {
    static std::unordered_map<Saver, std::unique_ptr<SaverObject>> live;
    return live;
}

}  // namespace

std::size_t LiveSavers() {
    std::lock_guard<std::mutex> guard(g_lock);
    return Live().size();
}

void ReleaseSavers() {
    std::lock_guard<std::mutex> guard(g_lock);
    Live().clear();
}

namespace ops {

Saver SaverNew(PDDoc doc) {
    PdfDocument* d = LiveDocument(doc);
    if (d == nullptr) return nullptr;
    auto saver = std::make_unique<SaverObject>(SaverObject{d});
    Saver handle = reinterpret_cast<Saver>(saver.get());
    std::lock_guard<std::mutex> guard(g_lock);
    Live().emplace(handle, std::move(saver));
    return handle;
}

void SaverDestroy(Saver saver) {
    std::lock_guard<std::mutex> guard(g_lock);
    Live().erase(saver);
}

// Every save writes the whole document, whatever the flags ask for.
int32_t SaverSaveAs(Saver saver, const char16_t* path, int32_t) {
    if (path == nullptr || *path == u'\0') return 0;
    PdfDocument* doc = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Live().find(saver);
        if (it == Live().end()) return 0;
        doc = it->second->doc;
    }
    if (!PdfDocument::IsLive(doc)) return 0;
    return SavePdf(*doc, PathFromModule(path)) ? 1 : 0;
}

}  // namespace ops

}  // namespace editor
