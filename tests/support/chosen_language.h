#pragma once
// The player's language for a test, chosen as the program chooses it at
// start-up: from the environment, with the catalogues built beside the
// test program (build/locale), whether or not the machine has the locale
// generated. Everything goes back as it was at the end of the scope.

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct LanguageCase {
    const char* name;    // the catalogue's language, or "C"
    const char* locale;  // LANG as a desktop of that language sets it
};

// The game's own texts (C) and the five catalogues.
extern const LanguageCase kLanguageCases[6];

class ChosenLanguage {
  public:
    explicit ChosenLanguage(const LanguageCase& language);
    ~ChosenLanguage();
    ChosenLanguage(const ChosenLanguage&) = delete;
    ChosenLanguage& operator=(const ChosenLanguage&) = delete;

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};
