/*
 * Holds a fixed table of linked-in modules and looks entries up by name.
 */
#include "app/sibling_modules.h"

#include "annotix/docprocess_hft.h"
#include "docprocess/docprocess_module.h"

namespace editor {
namespace {

const SiblingModule kSiblings[] = {
    {annotix_sdk::kDocProcessModuleName, &docprocess::DocProcessPlugInMain, &docprocess::DocProcessSdkVersion},
};

}  // namespace

std::span<const SiblingModule> SiblingModules() { return kSiblings; }

const SiblingModule* FindSiblingModule(std::string_view internalName) {
    // Compares the characters, case included, not the pointers. The result points into the static
    // table and stays valid.
    for (const SiblingModule& m : kSiblings)
        if (internalName == m.internalName) return &m;
    return nullptr;
}

}  // namespace editor
