// Registration with the host and the callbacks it drives: export the
// module's table, initialise, rebuild the ribbon, unload.
#include <vector>

#include "host/barrier.h"
#include "host/host_strings.h"
#include "mfc/afxwin.h"
#include "plugin/entry_points.h"
#include "plugin/extension_hft.h"
#include "host/module_state.h"
#include "plugin/ribbon.h"
#include "uilib/ui_language.h"
#include "win32/windows.h"

namespace annotix {
namespace {

void IgnoreUiIdle() noexcept {}
// The bodies of InitPlugin and UnloadPlugin.
bool Initialise();
bool Unload();

}  // namespace

// Refuses a handshake of another version or a null data block before it touches any member. Each
// registration slot is tested before use, so a host that leaves one null just misses that callback
// and the result is still true.
bool RegisterPlugin(uint32_t version, PluginHandshakeData* data) noexcept {
    return Guarded(false, [&] {
        if (version != annotix_sdk::kHandshakeVersion || !data) return false;
        void* context = data->hostContext;
        if (data->RegisterNames) data->RegisterNames(context, kInternalName, kDisplayName);
        if (data->RegisterExportHftsProc) data->RegisterExportHftsProc(context, &ExportHFTs);
        // Zeroed first, so that members not set here are null and not stack garbage.
        UICallbacks callbacks{};
        callbacks.size = sizeof(UICallbacks);
        callbacks.rebuildRibbon = &RebuildRibbon;
        callbacks.uiIdle = &IgnoreUiIdle;
        if (data->RegisterUiCallbacks) data->RegisterUiCallbacks(context, &callbacks);
        if (data->RegisterInitProc) data->RegisterInitProc(context, &InitPlugin);
        if (data->RegisterUnloadProc) data->RegisterUnloadProc(context, &UnloadPlugin);
        return true;
    });
}

bool ExportHFTs() noexcept {
    return Guarded(false, [] {
        CreateExtensionHft();
        return true;
    });
}

bool InitPlugin() noexcept {
    return Guarded(false, [] { return Initialise(); });
}

// Runs the same binding as Initialise, so the buttons get their callbacks again once the host has
// rebuilt its ribbon.
void RebuildRibbon() noexcept {
    Guarded([] { BuildRibbon(); });
}

bool UnloadPlugin() noexcept {
    return Guarded(false, [] { return Unload(); });
}

namespace {

bool Initialise() {
    ModuleState& state = GetModuleState();
    {
        // Switches MFC to this module for the block only, so that AfxGetInstanceHandle yields the
        // module's own handle; the closing brace restores the previous state.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        state.language = host::LangOpenModule(AfxGetInstanceHandle());
        host::LangSetLanguage(state.language, host::LangGetUILanguage());
    }
    // Without a user interface there is no ribbon to bind; true still reports a successful start.
    if (host::AppIsWithoutUI() != 0) return true;

    auto languageName = host::ScopedWStr::New();
    host::AppGetUILanguageName(languageName.out());
    // An own copy of the text, so the host's string can be reset before the copy is used.
    const std::u16string language = languageName.Text();
    languageName.reset();
    uilib::UseUiLanguage(language);
    uilib::LoadModuleTranslations();

    BuildRibbon();
    return true;
}

bool Unload() {
    ModuleState& state = GetModuleState();
    host::LangCloseModule(state.language);
    state.language = nullptr;
    // The sibling's table belongs to this run of the host; a later run looks it up again.
    state.docProcessHft = nullptr;

    auto folder = host::ScopedWStr::New();
    host::AppGetTempFolder(folder.out());
    const std::u16string folderText = folder.Text();
    // Without a folder the pattern would name the file system's root.
    if (!folderText.empty()) {
        CFileFind finder;
        BOOL more = finder.FindFile((folderText + u"\\*.pdf").c_str());
        while (more) {
            // FindNextFile loads the current match and tells whether another follows, so the entry
            // is handled even when it returns FALSE. With two matches it returns TRUE, then FALSE,
            // and both are deleted.
            more = finder.FindNextFile();
            // A folder may also be named like "x.pdf"; DeleteFileW removes files only.
            if (finder.IsDots() || finder.IsDirectory()) continue;
            // The result is ignored: a file still in use stays behind and does not stop the
            // unload.
            DeleteFileW(finder.GetFilePath().c_str());
        }
        finder.Close();
    }
    return true;
}

}  // namespace

}  // namespace annotix
