// A PDF document of the editor: qpdf's object layer and what opening it
// found. The PDDoc handle is the address of this object, so it never moves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

class QPDF;

namespace editor {

struct DocumentState;

enum class PdfOpenStatus {
    Ok,
    MissingFile,
    NotRegularFile,
    Unreadable,
    EmptyFile,
    NotPdf,
    Damaged,
    PasswordRequired,
    WrongPassword,
};

// A short description of the status, for messages ("the file is empty").
const char* Describe(PdfOpenStatus status);

class PdfDocument;

struct PdfOpenResult {
    PdfOpenStatus status = PdfOpenStatus::Ok;
    std::string message;  // one line naming the file and what went wrong; empty when Ok
    std::unique_ptr<PdfDocument> document;
};

class PdfDocument {
public:
    static constexpr std::size_t kMaxWarnings = 50;
    static constexpr uint32_t kAllPermissions = 0xFFFFFFFFu;

    // Reads the file; the file is never written. Nothing is printed: qpdf's
    // warnings are kept in the document.
    static PdfOpenResult Open(const std::filesystem::path& path, const std::string& password = {});
    static std::unique_ptr<PdfDocument> CreateEmpty();

    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument();

    // False for an address that is no document of this process (any more).
    static bool IsLive(const PdfDocument* doc);
    // The document whose object layer this is; null when none.
    static PdfDocument* OfQpdf(const QPDF* qpdf);

    QPDF& Qpdf() { return *qpdf_; }
    // The object handles, annotations and caches of this document; they
    // go with it.
    DocumentState& State() { return *state_; }
    const std::filesystem::path& Path() const { return path_; }
    // The file's bytes when it was read into memory; empty otherwise.
    std::string_view Bytes() const { return bytes_; }
    int PageCount();

    // Made by CreateEmpty: every object was made in this process, and the
    // document has no encryption, object streams or file behind it.
    bool MadeHere() const { return madeHere_; }
    bool IsEncrypted() const { return encrypted_; }
    bool OpenedWithOwnerPassword() const { return ownerPassword_; }
    // PDF /P bits as qpdf grants them; every bit for a document that is not
    // encrypted or was opened with the owner password.
    uint32_t Permissions() const { return permissions_; }

    // The first kMaxWarnings of qpdf's warnings, and how many there were.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    std::size_t WarningCount() const { return warningCount_; }
    // Picks up warnings qpdf gave since the last call.
    void CollectWarnings();

    // The file the last save of a made document wrote, while it is still the
    // file that save left (same inode, size and time); empty otherwise. The
    // command line moves or copies it instead of writing the document again.
    std::filesystem::path SavedFile() const;
    void NoteSavedFile(const std::filesystem::path& file);

private:
    PdfDocument();

    // The file's bytes when it is read from memory; before qpdf_, which
    // reads them until it goes.
    std::string bytes_;
    std::unique_ptr<QPDF> qpdf_;
    // After qpdf_, so that handles are released before the objects' owner.
    std::unique_ptr<DocumentState> state_;
    std::filesystem::path path_;
    bool madeHere_ = false;
    bool encrypted_ = false;
    bool ownerPassword_ = false;
    uint32_t permissions_ = kAllPermissions;
    std::vector<std::string> warnings_;
    std::size_t warningCount_ = 0;
    std::filesystem::path savedFile_;
    base::FileStamp savedStamp_;
};

}  // namespace editor
