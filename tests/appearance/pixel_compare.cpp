/*
 * Cuts a placed page form out of a summary with qpdf, has two command-line renderers draw it and
 * the source page, and reduces each pair of images to a share of differing pixels. ComparePage
 * drives this: it reads the source's rotation, writes the form's page, renders both and compares.
 * The steps hand files to each other under fixed names in the caller's scratch directory, so two
 * comparisons must not use one directory at the same time. Failures come back as zero, an empty
 * optional or a reason.
 */
#include "pixel_compare.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace appearance_check {
namespace {

// Makes the path one shell word. Inside single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quote(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A file that cannot be opened gives an empty string, which ReadPgm then rejects for want of
// header fields.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary PGM (P5, maxval 255) as both renderers write it.
std::optional<GreyImage> ReadPgm(const fs::path& path) {
    const std::string data = ReadFile(path);
    std::size_t i = 0;
    // The header is four tokens split by white space: P5, width, height, maxval. Scanning must
    // stop after the fourth, because what follows is binary.
    std::vector<std::string> fields;
    while (fields.size() < 4 && i < data.size()) {
        if (std::isspace(static_cast<unsigned char>(data[i]))) {
            ++i;
        } else if (data[i] == '#') {
            while (i < data.size() && data[i] != '\n') ++i;
        } else {
            const std::size_t start = i;
            while (i < data.size() && !std::isspace(static_cast<unsigned char>(data[i]))) ++i;
            fields.push_back(data.substr(start, i - start));
        }
    }
    if (fields.size() != 4 || fields[0] != "P5" || fields[3] != "255") return std::nullopt;
    GreyImage image;
    image.width = std::atoi(fields[1].c_str());
    image.height = std::atoi(fields[2].c_str());
    // Exactly one white space byte parts the header from the pixels. Skipping more would swallow
    // pixels whose value happens to be 10 or 32. For "P5 2 3 255" and a newline, the pixels start
    // at byte 11 and the file needs at least 17 bytes.
    ++i;
    const std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width <= 0 || image.height <= 0 || data.size() < i + size) return std::nullopt;
    image.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(i),
                        data.begin() + static_cast<std::ptrdiff_t>(i + size));
    return image;
}

}  // namespace

namespace {

// Pages without a /P1 stream are skipped, so an index into the result counts forms, not pages:
// with forms on pages 2 and 5, index 1 is page 5. The handles belong to the given QPDF, which must
// outlive them.
std::vector<QPDFObjectHandle> PageForms(QPDF& in) {
    std::vector<QPDFObjectHandle> forms;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(in).getAllPages()) {
        QPDFObjectHandle form = page.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/P1");
        if (form.isStream()) forms.push_back(form);
    }
    return forms;
}

}  // namespace

int CountFormPages(const fs::path& summary) {
    try {
        QPDF in;
        in.setSuppressWarnings(true);
        in.processFile(summary.string().c_str());
        return static_cast<int>(PageForms(in).size());
    } catch (const std::exception&) {
        // An unreadable summary counts the same as one without forms.
        return 0;
    }
}

bool WriteFormPage(const fs::path& summary, int formIndex, int rotate, const fs::path& out, std::string& why) {
    try {
        QPDF in;
        in.setSuppressWarnings(true);
        in.processFile(summary.string().c_str());
        const std::vector<QPDFObjectHandle> forms = PageForms(in);
        if (formIndex < 0 || static_cast<std::size_t>(formIndex) >= forms.size()) {
            why = "no placed page form " + std::to_string(formIndex + 1) + " in " + summary.string();
            return false;
        }
        const QPDFObjectHandle& form = forms[static_cast<std::size_t>(formIndex)];
        QPDF made;
        made.emptyPDF();
        // Brings the form and everything it refers to into the new document. qpdf may still fetch
        // the stream data from the source document when writing, so `in` has to stay alive until
        // write() returns.
        QPDFObjectHandle copy = made.copyForeignObject(form);
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        // With the form's own box as the page, the content can draw the form without any matrix.
        page.replaceKey("/MediaBox", copy.getDict().getKey("/BBox"));
        page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/P1", copy);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", made.makeIndirectObject(QPDFObjectHandle::newStream(&made, "/P1 Do\n")));
        QPDFPageDocumentHelper(made).addPage(QPDFPageObjectHelper(made.makeIndirectObject(page)), false);
        QPDFWriter writer(made, out.string().c_str());
        // A fixed /ID instead of a generated one, so equal input gives equal bytes.
        writer.setStaticID(true);
        writer.write();
        return true;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
}

int PageRotation(const fs::path& pdf, int pageIndex) {
    try {
        QPDF in;
        in.setSuppressWarnings(true);
        in.processFile(pdf.string().c_str());
        auto pages = QPDFPageDocumentHelper(in).getAllPages();
        if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= pages.size()) return 0;
        // Looks up through the page tree, since /Rotate may be set on a parent node.
        QPDFObjectHandle rotate = pages[static_cast<std::size_t>(pageIndex)].getAttribute("/Rotate", false);
        const int r = rotate.isInteger() ? rotate.getIntValueAsInt() : 0;
        // The remainder keeps the sign of its operand, hence the second step: -90 becomes 270, and
        // 450 becomes 90.
        return ((r % 360) + 360) % 360;
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<GreyImage> Render(Renderer renderer, const fs::path& pdf, int pageIndex, int dpi,
                                const fs::path& scratch) {
    const fs::path image = scratch / (renderer == Renderer::Poppler ? "poppler.pgm" : "mupdf.pgm");
    std::error_code ec;
    // ComparePage renders twice per renderer to the same name. Without this, a run that wrote
    // nothing could hand back the previous picture.
    fs::remove(image, ec);
    const std::string page = std::to_string(pageIndex + 1);
    std::string command;
    if (renderer == Renderer::Poppler) {
        // pdftoppm adds the extension itself, so this prefix yields the poppler.pgm that is read
        // below.
        const fs::path prefix = scratch / "poppler";
        command = "pdftoppm -q -gray -singlefile -r " + std::to_string(dpi) + " -f " + page + " -l " + page + " " +
                  Quote(pdf) + " " + Quote(prefix);
    } else {
        command =
            "mutool draw -q -c gray -r " + std::to_string(dpi) + " -o " + Quote(image) + " " + Quote(pdf) + " " + page;
    }
    command += " 2>/dev/null";
    // Also the way out when the tool is not installed, as the shell then returns a non-zero
    // status.
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return ReadPgm(image);
}

double DifferingShare(const GreyImage& a, const GreyImage& b, int threshold) {
    // At the default threshold a grey difference of 60 still passes and 61 counts. Widths of 612
    // and 613 are compared over 612 columns, while 612 and 614 give 1 at once.
    if (std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1) return 1;
    const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    if (w <= 0 || h <= 0) return 1;
    std::size_t differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each image is indexed by its own width, because the rows may differ in length by a
            // pixel.
            const int pa =
                a.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)];
            const int pb =
                b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)];
            if (std::abs(pa - pb) > threshold) ++differing;
        }
    return static_cast<double>(differing) / (static_cast<double>(w) * static_cast<double>(h));
}

PageResult ComparePage(const fs::path& source, int pageIndex, const fs::path& summary, int formIndex,
                       const fs::path& scratch, int dpi) {
    PageResult result;
    const fs::path formPage = scratch / "form-page.pdf";
    if (!WriteFormPage(summary, formIndex, PageRotation(source, pageIndex), formPage, result.error)) return result;
    for (Renderer renderer : {Renderer::Poppler, Renderer::MuPdf}) {
        auto viewer = Render(renderer, source, pageIndex, dpi, scratch);
        auto ours = Render(renderer, formPage, 0, dpi, scratch);
        const char* name = renderer == Renderer::Poppler ? "pdftoppm" : "mutool draw";
        if (!viewer || !ours) {
            // One renderer's failure does not stop the other. The failed one keeps its initial
            // share of 1, and the messages are joined with a semicolon.
            result.error += std::string(result.error.empty() ? "" : "; ") + name + " failed";
            continue;
        }
        (renderer == Renderer::Poppler ? result.poppler : result.mupdf) = DifferingShare(*viewer, *ours);
    }
    return result;
}

}  // namespace appearance_check
