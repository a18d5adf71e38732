// The host's ribbon: bar -> categories -> panels -> elements, each found by
// name. Modules bind callbacks to elements the host defines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "annotix/host_types.h"

namespace editor::ribbon {

class Element {
public:
    explicit Element(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    // Binding again replaces. `owner` is the plug-in id of the module
    // binding, so its callbacks can be dropped when it unloads.
    void SetExecute(RibbonExecuteProc proc, uint64_t owner) { execute_ = proc, owner_ = owner; }
    void SetEnabled(RibbonEnabledProc proc, uint64_t owner) { enabled_ = proc, owner_ = owner; }
    void SetState(RibbonStateProc proc, uint64_t owner) { state_ = proc, owner_ = owner; }
    void SetData(void* data, int32_t flags) { data_ = data, dataFlags_ = flags; }
    void Unbind();

    RibbonExecuteProc Execute() const { return execute_; }
    RibbonEnabledProc Enabled() const { return enabled_; }
    RibbonStateProc State() const { return state_; }
    void* Data() const { return data_; }
    int32_t DataFlags() const { return dataFlags_; }
    uint64_t Owner() const { return owner_; }

private:
    std::string name_;
    RibbonExecuteProc execute_ = nullptr;
    RibbonEnabledProc enabled_ = nullptr;
    RibbonStateProc state_ = nullptr;
    void* data_ = nullptr;
    int32_t dataFlags_ = 0;
    uint64_t owner_ = 0;
};

class Panel {
public:
    explicit Panel(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    Element* AddElement(const std::string& name);
    Element* FindElement(const std::string& name) const;
    const std::vector<std::unique_ptr<Element>>& Elements() const { return elements_; }

private:
    std::string name_;
    std::vector<std::unique_ptr<Element>> elements_;
};

class Category {
public:
    explicit Category(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    Panel* AddPanel(const std::string& name);
    Panel* FindPanel(const std::string& name) const;
    const std::vector<std::unique_ptr<Panel>>& Panels() const { return panels_; }

private:
    std::string name_;
    std::vector<std::unique_ptr<Panel>> panels_;
};

class Bar {
public:
    struct Layout {
        bool newLayout = true;     // separate PDF and CSV summary buttons
        bool commentPanel = true;  // false: the review category lacks the panel
    };
    // The editor's ribbon with its review category and comment panel.
    static std::unique_ptr<Bar> Build(const Layout& layout);

    Category* AddCategory(const std::string& name);
    Category* FindCategory(const std::string& name) const;
    const std::vector<std::unique_ptr<Category>>& Categories() const { return categories_; }

    // Handles from outside are checked against the tree before use.
    bool Contains(const Category* category) const;
    bool Contains(const Panel* panel) const;
    bool Contains(const Element* element) const;
    // The first element of that name in any panel.
    Element* FindElement(const std::string& name) const;

    struct Command {
        std::string category;
        std::string panel;
        std::string name;
        bool enabled;  // the enabled callback's answer; false without one
    };
    // Elements that have an execute callback, in ribbon order.
    std::vector<Command> Commands() const;
    static bool IsEnabled(const Element& element);

    void UnbindOwner(uint64_t owner);

private:
    std::vector<std::unique_ptr<Category>> categories_;
};

// Names the host defines and modules look up.
namespace names {
inline constexpr const char* kReviewCategory = "Ribbon_Category_Review";
inline constexpr const char* kCommentPanel = "Comment_Panel_Data";
inline constexpr const char* kSummarize = "Comment_Panel_Summarize";
inline constexpr const char* kSummarizePdf = "Comment_Panel_Summarize_PDF";
inline constexpr const char* kSummarizeCsv = "Comment_Panel_Summarize_CSV";
}  // namespace names

}  // namespace editor::ribbon
