// Translated texts per context.
#pragma once

#include <memory>
#include <string>

#include "wexel/wexel_export.h"

namespace Wexel {

class WEXEL_API Translator {
public:
    static Translator& GetInstance();

    // Loads "translations/<lang>.tr" of the context (see ReadUiFile) for the
    // current language, trying the full name ("de_DE"), then the language
    // ("de"), over "translations/en.tr", so that a key the language lacks
    // keeps its English text. Replaces what was loaded for the context
    // before; false when no file was found, and the context then has no
    // translations.
    bool LoadStrings(const std::u16string& context);
    // Loads again every context loaded so far.
    void ReloadAll();

    // The translation of key in context, else defaultText.
    std::u16string Translate(const std::u16string& context, const std::u16string& key,
                             const std::u16string& defaultText) const;

    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

private:
    Translator();
    ~Translator();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

WEXEL_API std::u16string TrString(const std::u16string& context, const std::u16string& key,
                                  const std::u16string& defaultText);

}  // namespace Wexel
