// What every command does around its own work: report errors, start the
// editor with the command line's options, load the comment module as at
// start-up, open the input document, and unload the module at the end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "cli/arguments.h"
#include "cli/exit_status.h"

namespace cli {

// What a document whose permissions forbid extraction gives in every
// command that hands its comments out, with the fix.
inline constexpr const char* kNotPermitted = "the document's permissions forbid extracting its comments";
inline constexpr const char* kNotPermittedFix =
    "open it with the owner password (--password-file FILE or ANNOTIX_PASSWORD)";

// Every failure is one line on standard error: "annotix: FILE: what went
// wrong[: the fix]"; failures that concern no file leave FILE out.
void Error(const std::string& message);
void FileError(const std::string& file, const std::string& what, const std::string& fix = {});
// A usage error: the message (with its fix), a hint, and the usage status.
int UsageError(const std::string& message, const std::string& fix = {});
// An output that could not be written ("-" is standard output); its status
// is kExitCannotWrite.
void OutputError(const std::string& output, const std::string& what);
// The status of what a command printed through stdio: kExitOk only when all
// of it reached standard output; a reader that went away ends it quietly.
int PrintedStatus();
// Warnings about damaged input and the success line, both silenced by --quiet.
void SetQuiet(bool quiet);
void Warning(const std::string& message);
// "annotix: LINE" after a success, only when standard error is a terminal.
void Done(const std::string& line);
// "annotix: wrote PATH".
void Wrote(const std::string& path);

class Session {
public:
    explicit Session(const Arguments& args);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Each reports its failure and gives the exit status, or nothing on success.
    std::optional<int> LoadModule(editor::LoadedModule** module = nullptr);
    std::optional<int> OpenDocument(const std::string& file);

    // Lets the host offer the words markups mark (AnnotGetMarkedText),
    // reading the open document a second time for its text when asked.
    void OfferMarkedText();

    // Shows the input's warnings that came up since the last call (capped)
    // and how many there were.
    void ShowNewWarnings();

    editor::Application& App() { return app_; }
    editor::ViewDocument* Document() { return document_; }

private:
    const Arguments& args_;
    editor::Application& app_;
    editor::ViewDocument* document_ = nullptr;
    std::string password_;
    std::size_t warningsShown_ = 0;
    int cleanUp_ = 0;
};

}  // namespace cli
