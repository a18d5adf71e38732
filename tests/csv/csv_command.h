// The CSV button clicked in the editor with the module loaded: a scripted
// user in the settings dialog, the file read back with Python's csv module,
// the stored settings, the host's messages and a desktop shell that records
// what it opens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/view_document.h"
#include "csv_reader.h"
#include "module_host.h"
#include "pdf_builder.h"
#include "winsys/winsys.h"

namespace csv_test {

using Cells = std::vector<std::u16string>;

// The column list of the settings dialog.
inline const winsys::Target kColumns = winsys::Target::Named(u"treeView");

class RecordingShell : public winsys::Shell {
public:
    std::u16string desktop;
    std::vector<std::u16string> opened;
    std::u16string DesktopFolder() override { return desktop; }
    bool Open(const std::u16string& path) override {
        opened.push_back(path);
        return true;
    }
};

class CsvCommand : public module_test::ModuleHost {
protected:
    void SetUp() override;
    void TearDown() override;

    // Twelve pages. Every page but page 5 holds a note "p<page>" by Ann
    // (Zoe's on page 1); page 2 also holds Bob's square "box".
    static fixtures::PdfBuilder ReviewDocument();
    // Writes the document into Docs() and opens it as the active document.
    editor::ViewDocument* Open(const fixtures::PdfBuilder& builder, const std::string& fileName = "review.pdf");

    // Plays the script in the CSV settings dialog opened by the CSV button.
    void Run(winsys::Script script);

    std::optional<std::string> Setting(const std::string& key);
    void Store(const std::string& key, const std::string& value);

    // The cells of the column with that header, without the header.
    static std::vector<std::u16string> Column(const Rows& rows, const std::u16string& name);

    // Paths the file dialog proposed, in order.
    std::vector<std::u16string> ProposedPaths() const;
    // Texts of the host's message boxes, in order.
    std::vector<std::u16string> Messages() const;

    const std::filesystem::path& Docs() const { return docs_; }
    std::filesystem::path Out() const { return docs_ / "out.csv"; }
    std::u16string OutPath() const;

    RecordingShell shell;

private:
    std::filesystem::path docs_;
    winsys::Shell* previousShell_ = nullptr;
};

std::u16string Wide(const std::filesystem::path& path);
std::string Name(const std::u16string& text);

}  // namespace csv_test
