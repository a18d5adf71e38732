// An open document window of the editor (a view document): its PDF
// document, file path and what the user may do with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "annotix/host_types.h"
#include "app/page_view.h"
#include "pdf/pdf_document.h"

namespace editor {

class ViewDocument {
public:
    // A document opened from a file; the file is held (winsys::HoldFile)
    // until the window goes, so that nothing writes over it meanwhile.
    ViewDocument(std::unique_ptr<PdfDocument> pdf, std::filesystem::path path);
    ~ViewDocument();
    ViewDocument(const ViewDocument&) = delete;
    ViewDocument& operator=(const ViewDocument&) = delete;
    // A window without a file (its PDF document is empty), with the given
    // security state and /P bits.
    // A window for a document made in this run (no file yet) under a title.
    static std::unique_ptr<ViewDocument> Untitled(std::unique_ptr<PdfDocument> pdf, std::u16string title);
    static std::unique_ptr<ViewDocument> Untitled(std::u16string name,
                                                  int32_t securityState = annotix_sdk::kSecurityNone,
                                                  uint32_t permissions = PdfDocument::kAllPermissions);

    PdfDocument* Pdf() const { return pdf_.get(); }
    // The file's path as the module sees it (win32::WindowsPath), or the
    // bare name of an untitled document.
    const std::u16string& FilePath() const { return filePath_; }
    bool IsUntitled() const { return untitled_; }

    int32_t SecurityState() const { return securityState_; }
    uint32_t Permissions() const { return permissions_; }
    // True when every bit asked for is granted.
    bool IsPermitted(uint32_t bits) const;

    // What the window shows; its first page until told otherwise.
    ShownPages& Pages() { return pages_; }

    void NotifyCommand() { ++commandNotifications_; }
    int CommandNotifications() const { return commandNotifications_; }

    // The pages of a document the editor opened are read in full already,
    // ready to be copied; the requests (their flags) are only kept.
    void PrepareSourcePages(int32_t flags) { sourcePagePreparations_.push_back(flags); }
    const std::vector<int32_t>& SourcePagePreparations() const { return sourcePagePreparations_; }

private:
    ViewDocument() = default;

    std::unique_ptr<PdfDocument> pdf_;
    std::u16string filePath_;
    bool untitled_ = false;
    int32_t securityState_ = annotix_sdk::kSecurityNone;
    uint32_t permissions_ = PdfDocument::kAllPermissions;
    int commandNotifications_ = 0;
    std::vector<int32_t> sourcePagePreparations_;
    ShownPages pages_;
    bool held_ = false;
    uint64_t heldDevice_ = 0, heldInode_ = 0;
};

}  // namespace editor
