#include "app/view_document.h"

#include <sys/stat.h>

#include "winsys/winsys.h"

#include "text/unicode.h"
#include "win32/stringapi.h"

namespace editor {

ViewDocument::ViewDocument(std::unique_ptr<PdfDocument> pdf, std::filesystem::path path)
    : pdf_(std::move(pdf)), filePath_(win32::WindowsPath(path.string())) {
    if (!pdf_->IsEncrypted()) securityState_ = annotix_sdk::kSecurityNone;
    else if (pdf_->OpenedWithOwnerPassword()) securityState_ = annotix_sdk::kSecurityOwner;
    else securityState_ = annotix_sdk::kSecurityUser;
    permissions_ = securityState_ == annotix_sdk::kSecurityUser ? pdf_->Permissions() : PdfDocument::kAllPermissions;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        held_ = true;
        heldDevice_ = st.st_dev;
        heldInode_ = st.st_ino;
        winsys::HoldFile(heldDevice_, heldInode_);
    }
}

ViewDocument::~ViewDocument() {
    if (held_) winsys::ReleaseFile(heldDevice_, heldInode_);
}

std::unique_ptr<ViewDocument> ViewDocument::Untitled(std::u16string name, int32_t securityState, uint32_t permissions) {
    std::unique_ptr<ViewDocument> doc(new ViewDocument);
    doc->pdf_ = PdfDocument::CreateEmpty();
    doc->filePath_ = std::move(name);
    doc->untitled_ = true;
    doc->securityState_ = securityState;
    doc->permissions_ = permissions;
    return doc;
}

std::unique_ptr<ViewDocument> ViewDocument::Untitled(std::unique_ptr<PdfDocument> pdf, std::u16string title) {
    std::unique_ptr<ViewDocument> doc(new ViewDocument);
    doc->pdf_ = std::move(pdf);
    doc->filePath_ = std::move(title);
    doc->untitled_ = true;
    return doc;
}

bool ViewDocument::IsPermitted(uint32_t bits) const {
    if (securityState_ == annotix_sdk::kSecurityOwner) return true;
    // All bits must be there: with 4 granted, asking for 12 leaves 4, which is not 12, so the
    // answer is no.
    return (permissions_ & bits) == bits;
}

}  // namespace editor
