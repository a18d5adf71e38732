#include "pdf/pdf_document.h"
#include "pdf/oversized_integers.h"
#include "pdf/pdf_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFExc.hh>

#include "pdf/document_state.h"
#include "pdf/object_table.h"

namespace editor {
namespace {

// Two indexes over the same documents, by qpdf object and by address. They must change together,
// as the constructor and destructor do it.
struct LiveDocuments {
    std::unordered_map<const QPDF*, PdfDocument*> byQpdf;
    std::unordered_set<const PdfDocument*> documents;
};

// Never destroyed: documents may outlive this file's statics at exit.
LiveDocuments& Live() {
    static auto* live = new LiveDocuments;
    return *live;
}

// Other bytes may come before the header mark, but the mark must lie whole within this many bytes
// from the start.
constexpr std::size_t kHeaderWindow = 1024;

// Messages are single lines: file names and qpdf's texts come from outside.
std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The cast matters where char is signed: bytes from 0x80 up would count as below 0x20, and
    // UTF-8 file names would turn into question marks. "a\nb" becomes "a?b".
    for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    return out;
}

PdfOpenResult Failure(PdfOpenStatus status, const std::filesystem::path& path, std::string_view detail = {}) {
    PdfOpenResult result;
    result.status = status;
    result.message = OneLine(path.string()) + ": " + Describe(status);
    if (!detail.empty()) result.message += " (" + OneLine(detail) + ")";
    return result;
}

bool HasPdfHeader(int fd) {
    char buffer[kHeaderWindow];
    ssize_t n;
    do {
        // pread leaves the file position alone. An interrupted call is repeated; a read error
        // counts as no header.
        n = ::pread(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    return std::string_view(buffer, static_cast<std::size_t>(n)).find("%PDF-") != std::string_view::npos;
}

}  // namespace

const char* Describe(PdfOpenStatus status) {
    switch (status) {
        case PdfOpenStatus::Ok: return "opened";
        case PdfOpenStatus::MissingFile: return "no such file";
        case PdfOpenStatus::NotRegularFile: return "not a regular file";
        case PdfOpenStatus::Unreadable: return "the file cannot be read";
        case PdfOpenStatus::EmptyFile: return "the file is empty";
        case PdfOpenStatus::NotPdf: return "not a PDF file";
        case PdfOpenStatus::Damaged: return "the PDF file is damaged beyond recovery";
        case PdfOpenStatus::PasswordRequired: return "the PDF file is encrypted and needs a password";
        case PdfOpenStatus::WrongPassword: return "the password is not correct for this PDF file";
    }
    return "unknown status";
}

// The document is registered only after its state is built, so a throwing DocumentState leaves no
// entry for an address that never became a document.
PdfDocument::PdfDocument() : qpdf_(std::make_unique<QPDF>()) {
    qpdf_->setSuppressWarnings(true);
    state_ = std::make_unique<DocumentState>(this);
    Live().byQpdf[qpdf_.get()] = this;
    Live().documents.insert(this);
}

// Unregistered first, so that a look-up during the teardown already finds the document closed. The
// state goes while qpdf_ still exists, because its handles refer to qpdf's objects.
PdfDocument::~PdfDocument() {
    Live().documents.erase(this);
    Live().byQpdf.erase(qpdf_.get());
    state_.reset();
}

int PdfDocument::PageCount() {
    if (state_->compact) return static_cast<int>(state_->pages.size());
    return static_cast<int>(qpdf_->getAllPages().size());
}

bool PdfDocument::IsLive(const PdfDocument* doc) { return doc != nullptr && Live().documents.count(doc) != 0; }

PdfDocument* PdfDocument::OfQpdf(const QPDF* qpdf) {
    auto it = Live().byQpdf.find(qpdf);
    return it != Live().byQpdf.end() ? it->second : nullptr;
}

std::unique_ptr<PdfDocument> PdfDocument::CreateEmpty() {
    std::unique_ptr<PdfDocument> doc(new PdfDocument);
    doc->qpdf_->emptyPDF();
    doc->madeHere_ = true;
    objects::SetUpMadeDocument(doc.get());
    return doc;
}

namespace {

// Files up to this size are read into memory; bigger ones from the file.
constexpr off_t kMaxInMemoryBytes = off_t(512) << 20;

bool ReadAll(int fd, std::size_t size, std::string& out) {
    try {
        out.resize(size);
    } catch (...) {
        return false;
    }
    return base::ReadAllAt(fd, out.data(), size, 0);
}

// The page tree as viewers read it, pruned before qpdf lists its pages:
// entries of /Kids that are no dictionaries (qpdf would make a page and four
// warnings of each), nodes that come again (a loop, which qpdf refuses, or a
// node shared by several parents, which qpdf copies for each path, so that
// a tiny file can make millions of pages) and nodes deeper than viewers
// follow are left out. Each node is looked at once: the cost follows the
// size of the tree in the file. Gives the number of entries left out.
std::size_t PrunePageTree(QPDF& q) {
    constexpr std::size_t kMaxDepth = 1024;
    QPDFObjectHandle root = q.getRoot().getKey("/Pages");
    if (!root.isDictionary()) return 0;
    std::size_t dropped = 0;
    std::set<QPDFObjGen> nodes;
    if (root.isIndirect()) nodes.insert(root.getObjGen());
    std::vector<std::pair<QPDFObjectHandle, std::size_t>> pending{{root, 1}};
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) continue;
        std::vector<QPDFObjectHandle> kept = kids.getArrayAsVector();
        const std::size_t listed = kept.size();
        std::erase_if(kept, [&](QPDFObjectHandle& kid) {
            if (!kid.isDictionary()) return true;
            if (!kid.hasKey("/Kids")) return false;
            if (depth >= kMaxDepth || (kid.isIndirect() && !nodes.insert(kid.getObjGen()).second)) return true;
            pending.emplace_back(kid, depth + 1);
            return false;
        });
        if (kept.size() == listed) continue;
        dropped += listed - kept.size();
        node.replaceKey("/Kids", QPDFObjectHandle::newArray(kept));
    }
    return dropped;
}

}  // namespace

PdfOpenResult PdfDocument::Open(const std::filesystem::path& path, const std::string& password) {
    try {
        // Non-blocking, so that a FIFO put in place of a file cannot stall us.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) return Failure(PdfOpenStatus::MissingFile, path);
            return Failure(PdfOpenStatus::Unreadable, path, std::strerror(error));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Failure(PdfOpenStatus::NotRegularFile, path);
        }
        if (st.st_size == 0) {
            ::close(fd);
            return Failure(PdfOpenStatus::EmptyFile, path);
        }
        const bool header = HasPdfHeader(fd);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

        std::unique_ptr<PdfDocument> doc(new PdfDocument);
        doc->path_ = path;
        // Objects are read one by one in file order as they are asked for;
        // from memory that costs no seek or buffer refill each time.
        FILE* file = nullptr;
        if (st.st_size <= kMaxInMemoryBytes && ReadAll(fd, static_cast<std::size_t>(st.st_size), doc->bytes_)) {
            ::close(fd);
        } else {
            doc->bytes_.clear();
            ::lseek(fd, 0, SEEK_SET);
            file = ::fdopen(fd, "rb");
            if (file == nullptr) {
                const int error = errno;
                ::close(fd);
                return Failure(PdfOpenStatus::Unreadable, path, std::strerror(error));
            }
        }
        QPDF& q = *doc->qpdf_;
        try {
            const char* pw = password.empty() ? nullptr : password.c_str();
            if (file) q.processFile(path.string().c_str(), file, true, pw);
            else q.processMemoryFile(path.string().c_str(), doc->bytes_.data(), doc->bytes_.size(), pw);
        } catch (const QPDFExc& e) {
            if (e.getErrorCode() == qpdf_e_password)
                return Failure(password.empty() ? PdfOpenStatus::PasswordRequired : PdfOpenStatus::WrongPassword, path);
            return Failure(header ? PdfOpenStatus::Damaged : PdfOpenStatus::NotPdf, path,
                           header ? e.getMessageDetail() : std::string());
        } catch (const std::exception& e) {
            return Failure(header ? PdfOpenStatus::Damaged : PdfOpenStatus::NotPdf, path, header ? e.what() : "");
        }
        std::size_t prunedPageTreeEntries = 0;
        // Before anything resolves them (the catalog is usually in one).
        int revision = 0;
        int p = 0;
        doc->encrypted_ = q.isEncrypted(revision, p);
        std::size_t preloaded = 0;
        if (!doc->encrypted_ && !q.anyWarnings()) {
            // Annotations of object streams become the document's records.
            struct Keeper final : MemberRecords {
                explicit Keeper(PdfDocument* d) : doc(d) {}
                bool Keep(int number, const std::function<void(Builder&)>& give) override {
                    return objects::KeepMember(doc, number, give);
                }
                PdfDocument* doc;
            } keeper(doc.get());
            preloaded = CurrentPdfIo().ReadObjectStreams(q, &keeper);
            objects::SettleMembers(doc.get(), true);
        }
        // Not an accelerator: both ways of reading take such numbers alike.
        const std::size_t oversized =
            ReadOversizedIntegers(q, doc->bytes_, file ? ::fileno(file) : -1, doc->encrypted_, preloaded);
        try {
            // qpdf reads around most damage with warnings; without a page
            // tree there is no document left to show.
            if (!q.getRoot().getKey("/Pages").isDictionary())
                return Failure(PdfOpenStatus::Damaged, path, "no page tree");
            prunedPageTreeEntries = PrunePageTree(q);
            q.getAllPages();
        } catch (const std::exception& e) {
            return Failure(PdfOpenStatus::Damaged, path, e.what());
        }

        doc->ownerPassword_ = doc->encrypted_ && q.ownerPasswordMatched();
        if (doc->encrypted_ && !doc->ownerPassword_) {
            uint32_t bits = static_cast<uint32_t>(p);
            const auto grant = [&bits](uint32_t bit, bool allowed) { bits = allowed ? (bits | bit) : (bits & ~bit); };
            grant(4, q.allowPrintLowRes());
            grant(8, q.allowModifyOther());
            grant(16, q.allowExtractAll());
            grant(32, q.allowModifyAnnotation());
            doc->permissions_ = bits;
        }
        doc->CollectWarnings();
        const auto note = [&doc](std::string warning) {
            doc->warnings_.insert(doc->warnings_.begin(), std::move(warning));
            if (doc->warnings_.size() > kMaxWarnings) doc->warnings_.pop_back();
            ++doc->warningCount_;
        };
        if (prunedPageTreeEntries != 0)
            note("page tree: " + std::to_string(prunedPageTreeEntries) +
                 " entries that are no pages, or lead back or too deep, left out");
        if (oversized != 0)
            note("numbers: " + std::to_string(oversized) + " integers beyond 64 bits read as real numbers");
        // Annotations are most of what is read of a document; when qpdf had
        // nothing to warn about, they may be read ahead of qpdf.
        if (!doc->encrypted_ && doc->warningCount_ == 0 && !doc->bytes_.empty()) {
            CurrentPdfIo().ReadAnnotations(q, doc->bytes_);
            doc->state_->plainStreams = CurrentPdfIo().StreamReader(q, doc->bytes_);
        }
        objects::SettleMembers(doc.get(), false);

        PdfOpenResult result;
        result.document = std::move(doc);
        return result;
    } catch (const std::exception& e) {
        return Failure(PdfOpenStatus::Damaged, path, e.what());
    }
}

void PdfDocument::CollectWarnings() {
    // getWarnings also empties qpdf's list, so repeated calls add only new warnings. Counting goes
    // on past the limit: 60 warnings leave 50 texts and a count of 60.
    for (const QPDFExc& w : qpdf_->getWarnings()) {
        if (warnings_.size() < kMaxWarnings) warnings_.push_back(OneLine(w.what()));
        ++warningCount_;
    }
}

void PdfDocument::NoteSavedFile(const std::filesystem::path& file) {
    savedStamp_ = base::StampOf(file);
    savedFile_ = savedStamp_.exists ? file : std::filesystem::path();
}

std::filesystem::path PdfDocument::SavedFile() const {
    if (savedFile_.empty()) return {};
    const base::FileStamp now = base::StampOf(savedFile_);
    return now.regular && now == savedStamp_ ? savedFile_ : std::filesystem::path();
}

}  // namespace editor
