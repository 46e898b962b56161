/*
 * Puts the process into one language for the length of a scope by rewriting the environment and
 * starting translation from it, then restores the variables.
 */
#include "tests/support/chosen_language.h"

#include <clocale>
#include <cstdlib>

#include "platform/language.h"
#include "screen/translation.h"

namespace {

// Whatever the one who runs the tests has set is put aside: the case alone
// says which language.
constexpr const char* kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

const char* fromEnvironment(const char* name) {
    return std::getenv(name);
}

}  // namespace

const LanguageCase kLanguageCases[6] = {
    {"C", "C"},
    {"pt", "pt_PT.UTF-8"},
    {"en", "en_US.UTF-8"},
    {"es", "es_ES.UTF-8"},
    {"fr", "fr_FR.UTF-8"},
    {"de", "de_DE.UTF-8"},
};

ChosenLanguage::ChosenLanguage(const LanguageCase& language) {
    for (const char* name : kLanguageVariables) {
        // Copied at once, because changing the environment may invalidate the pointer. An unset
        // variable is kept as nullopt, apart from one set to empty.
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    // Set after the loop, which clears LANG too, and before startTranslation reads it.
    setenv("LANG", language.locale, 1);
    platform::startTranslation(fromEnvironment, platform::catalogueFolder());
}

ChosenLanguage::~ChosenLanguage() {
    setTranslator(nullptr);
    for (const auto& [name, value] : saved_) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::setlocale(LC_MESSAGES, "C");
}
