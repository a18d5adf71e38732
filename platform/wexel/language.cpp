/*
 * Holds the one interface language of the process behind a mutex and, on request, has the
 * translator reload after a change.
 */
#include <mutex>

#include "wexel/language.h"
#include "wexel/translator.h"

namespace Wexel {
namespace {

struct LanguageSetting {
    std::mutex mutex;
    std::u16string language = u"en_US";
};

LanguageSetting& Setting() {
    static LanguageSetting* setting = new LanguageSetting;
    return *setting;
}

}  // namespace

void SetCurrentLanguage(const std::u16string& language, bool reload) {
    {
        LanguageSetting& s = Setting();
        std::lock_guard lock(s.mutex);
        s.language = language;
    }
    // Runs after the lock is released, so a reload that calls GetCurrentLanguage cannot deadlock.
    if (reload) Translator::GetInstance().ReloadAll();
}

std::u16string GetCurrentLanguage() {
    LanguageSetting& s = Setting();
    std::lock_guard lock(s.mutex);
    return s.language;
}

}  // namespace Wexel
