/*
 * Holds the ribbon as a tree of categories, panels and elements, each level owning the next, and
 * builds the editor's standard one from a layout. Elements can carry callbacks bound by an owner;
 * commands are listed from those that have one to execute. Removing a module unbinds its elements
 * by owner id and leaves the tree as it is.
 */
#include "app/ribbon.h"

#include <algorithm>

namespace editor::ribbon {

// Clears the data pointer without freeing what it points to. Owner 0 marks an element as unbound.
void Element::Unbind() {
    execute_ = nullptr;
    enabled_ = nullptr;
    state_ = nullptr;
    data_ = nullptr;
    dataFlags_ = 0;
    owner_ = 0;
}

Element* Panel::AddElement(const std::string& name) {
    // Names are not checked for duplicates. Elements are held by unique_ptr, so the returned
    // pointer stays good as the list grows.
    elements_.push_back(std::make_unique<Element>(name));
    return elements_.back().get();
}

Element* Panel::FindElement(const std::string& name) const {
    for (const auto& e : elements_)
        if (e->Name() == name) return e.get();
    return nullptr;
}

Panel* Category::AddPanel(const std::string& name) {
    panels_.push_back(std::make_unique<Panel>(name));
    return panels_.back().get();
}

Panel* Category::FindPanel(const std::string& name) const {
    for (const auto& p : panels_)
        if (p->Name() == name) return p.get();
    return nullptr;
}

// The layout decides two things: whether the comment data panel exists at all and, if so, whether
// it has separate PDF and CSV summary elements or a single one.
std::unique_ptr<Bar> Bar::Build(const Layout& layout) {
    using namespace names;
    auto bar = std::make_unique<Bar>();

    Panel* file = bar->AddCategory("Ribbon_Category_Home")->AddPanel("Home_Panel_File");
    file->AddElement("Home_Panel_Open");
    file->AddElement("Home_Panel_Print");

    Category* review = bar->AddCategory(kReviewCategory);
    Panel* markup = review->AddPanel("Comment_Panel_Markup");
    markup->AddElement("Comment_Panel_Note");
    markup->AddElement("Comment_Panel_Highlight");
    if (layout.commentPanel) {
        Panel* data = review->AddPanel(kCommentPanel);
        data->AddElement("Comment_Panel_Import");
        data->AddElement("Comment_Panel_Export");
        if (layout.newLayout) {
            data->AddElement(kSummarizePdf);
            data->AddElement(kSummarizeCsv);
        } else {
            data->AddElement(kSummarize);
        }
    }
    return bar;
}

Category* Bar::AddCategory(const std::string& name) {
    categories_.push_back(std::make_unique<Category>(name));
    return categories_.back().get();
}

Category* Bar::FindCategory(const std::string& name) const {
    for (const auto& c : categories_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

// The Contains functions compare addresses and never dereference the argument, so they can be
// asked about a pointer whose object may be gone.
bool Bar::Contains(const Category* category) const {
    return std::any_of(categories_.begin(), categories_.end(),
                       [category](const auto& c) { return c.get() == category; });
}

bool Bar::Contains(const Panel* panel) const {
    for (const auto& c : categories_)
        for (const auto& p : c->Panels())
            if (p.get() == panel) return true;
    return false;
}

bool Bar::Contains(const Element* element) const {
    for (const auto& c : categories_)
        for (const auto& p : c->Panels())
            for (const auto& e : p->Elements())
                if (e.get() == element) return true;
    return false;
}

// Searches in the order things were added, so the first of several elements with one name is
// returned.
Element* Bar::FindElement(const std::string& name) const {
    for (const auto& c : categories_)
        for (const auto& p : c->Panels())
            if (Element* e = p->FindElement(name)) return e;
    return nullptr;
}

// An element without an enabled callback counts as disabled.
bool Bar::IsEnabled(const Element& element) { return element.Enabled() != nullptr && element.Enabled()(); }

std::vector<Bar::Command> Bar::Commands() const {
    std::vector<Command> out;
    for (const auto& c : categories_)
        for (const auto& p : c->Panels())
            for (const auto& e : p->Elements())
                if (e->Execute() != nullptr) out.push_back({c->Name(), p->Name(), e->Name(), IsEnabled(*e)});
    return out;
}

// Application::Forget calls this before the module's library is closed, so that no element keeps a
// callback into unmapped code.
void Bar::UnbindOwner(uint64_t owner) {
    for (const auto& c : categories_)
        for (const auto& p : c->Panels())
            for (const auto& e : p->Elements())
                if (e->Owner() == owner) e->Unbind();
}

}  // namespace editor::ribbon
