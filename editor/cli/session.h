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

// One line on standard error, "annotix: " first.
void Error(const std::string& message);
// A usage error: the message, a hint, and the usage status.
int UsageError(const std::string& message);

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
};

}  // namespace cli
