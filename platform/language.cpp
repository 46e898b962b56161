/*
 * Connects the game's texts to gettext: startTranslation sets the message locale, binds the
 * catalogues and installs translateWithGettext as the translator. Where the locale cannot be set,
 * languageOfLocale cuts the language out of its name and gettext gets it through LANGUAGE.
 */
#include "platform/language.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/translation.h"

namespace platform {
namespace {

constexpr char kDomain[] = "salvo";

const char* translateWithGettext(const char* utf8Text) {
    return dgettext(kDomain, utf8Text);
}

const char* setting(LanguageLookup lookup, const char* name) {
    const char* value = lookup(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

const char* languageOfLocale(const char* localeName, char* out, int size) {
    if (size <= 0) return out;
    out[0] = '\0';
    if (localeName == nullptr || std::strcmp(localeName, "C") == 0 ||
        std::strcmp(localeName, "POSIX") == 0 || std::strncmp(localeName, "C.", 2) == 0) {
        return out;
    }
    int length = 0;
    // Stops one short of size to leave room for the null, so a long name is cut: with size 4,
    // "pt_BR" gives "pt_".
    for (const char* p = localeName; *p && *p != '.' && *p != '@' && length < size - 1; ++p) {
        out[length++] = *p;
    }
    out[length] = '\0';
    return out;
}

const char* catalogueFolder() {
    // Static, so that the returned pointer outlives the call.
    static std::string folder;
    if (!folder.empty()) return folder.c_str();
    char exe[4096];
    // readlink adds no terminating null, hence the byte held back for it.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        exe[length] = '\0';
        std::string beside(exe);
        // Keeps the last slash: "/a/b/salvo" gives "/a/b/locale".
        beside = beside.substr(0, beside.rfind('/') + 1) + "locale";
        if (access(beside.c_str(), R_OK | X_OK) == 0) folder = beside;
    }
    if (folder.empty()) folder = SALVO_LOCALE_DIR;
    return folder.c_str();
}

void startTranslation(LanguageLookup lookup, const char* folder) {
    if (std::setlocale(LC_MESSAGES, "") == nullptr) {
        // The locale asked for is not generated here: the messages are
        // taken in the C.UTF-8 locale, which every system has, with its
        // language asked for by name.
        const char* asked = setting(lookup, "LC_ALL");
        if (asked == nullptr) asked = setting(lookup, "LC_MESSAGES");
        if (asked == nullptr) asked = setting(lookup, "LANG");
        char language[64];
        languageOfLocale(asked, language, sizeof language);
        // gettext ignores LANGUAGE in the plain C locale, so C.UTF-8 has to be in force first. A
        // LANGUAGE the player has set is left alone.
        if (std::setlocale(LC_MESSAGES, "C.UTF-8") != nullptr && language[0] != '\0' &&
            setting(lookup, "LANGUAGE") == nullptr) {
            setenv("LANGUAGE", language, 1);
        }
    }
    bindtextdomain(kDomain, folder);
    // LC_CTYPE is not set here, so without this gettext would convert the texts to that locale's
    // character set.
    bind_textdomain_codeset(kDomain, "UTF-8");
    setTranslator(translateWithGettext);
}

}  // namespace platform
