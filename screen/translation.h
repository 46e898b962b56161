#pragma once
// The player's language for what the screen shows. The game's own texts
// (code page 860 bytes, as the screen draws them) are the source strings:
// with no language chosen, or no translation of a text, `tr` hands back
// the text itself, byte for byte. A translation is looked up by the
// text's UTF-8 form and drawn in the screen's characters (code page 860
// and the letters it lacks, screen/screen_charset.h); a character the
// screen lacks shows as its nearest plain letter, or as '?'.
//
// Formats are translated before they are filled in, never after:
// `snprintf(out, size, tr("ENVIAR TIRO %d"), n)`; the catalogues are
// checked at build time to keep each format's conversions as they are.

// Marks a text for the catalogues where it is defined, away from where it
// is translated.
#define N_(text) text

// Looks a UTF-8 source text up in the player's language; returns its
// translation (UTF-8), or the argument itself when there is none.
using Translator = const char* (*)(const char* utf8Text);

// Installed by the platform once it has chosen the language; none (the
// default) shows every text as it stands.
void setTranslator(Translator translator);

// `cp860Text` in the player's language, as screen bytes, or
// `cp860Text` itself where it has no translation. The result lives as long
// as the program (or until the translator changes).
[[gnu::format_arg(1)]] const char* tr(const char* cp860Text);

// A UTF-8 text for the terminal (the help, the message of a refused start)
// in the player's language, UTF-8 still.
[[gnu::format_arg(1)]] const char* trUtf8(const char* utf8Text);

// The UTF-8 form of a text in the screen's characters (a source text is
// one), and back (for what the screen lacks, the nearest plain letter or
// '?').
void utf8FromScreenText(const char* screenText, char* out, int size);
void screenTextFromUtf8(const char* utf8Text, char* out, int size);
