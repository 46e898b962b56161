#pragma once
// Chooses the player's language as gettext programs choose it (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG) and gives the game its translations. No
// language chosen, the C or POSIX locale, or a language without a
// catalogue: the game's own texts, as they stand.

namespace platform {

// Reads the environment through `lookup` (an empty value counts as unset).
using LanguageLookup = const char* (*)(const char* name);

// Where the catalogues are: beside the program when it runs from its build
// folder, else where it was installed.
const char* catalogueFolder();

// Sets the message locale, binds the catalogues in `folder` and installs
// the translator. Works where the locale asked for is not generated on the
// machine: its language is then asked for by name.
void startTranslation(LanguageLookup lookup, const char* folder);

// The language a locale name asks for ("pt_BR.UTF-8@x" gives "pt_BR");
// empty for C, POSIX or no name.
const char* languageOfLocale(const char* localeName, char* out, int size);

}  // namespace platform
