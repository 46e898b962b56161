"""The game speaks the player's language as gettext programs choose it, from
the catalogues beside the program in its build folder; in the C locale, or
with nothing chosen, it shows its own texts byte for byte."""

import gettext
import os
import re
import subprocess
import unittest
from collections import namedtuple

from station import ENTER, ESCAPE, LOCALE_NAMES, SALVO, Station, workdir

# The game's own texts, as the transcript writes them (UTF-8).
SYNCHRONISING = "A SINCRONIZAR OS COMPUTADORES...AGUARDE QUE O OUTRO JOGADOR EXECUTE..."
PLACING = "POSICIONE O CANO <%d> de 25."
GAVE_UP = "Desistiu de jogar...Prima tecla ENTER."

# A language the environment asks for, and the catalogue it should bring
# (None: the game's own texts).
Case = namedtuple("Case", "name env language")
CASES = [
    # Not generated here (locale -a has only C and C.utf8): the language is
    # still found by name.
    Case("lang_of_a_locale_not_generated", {"LANG": "en_US.UTF-8"}, "en"),
    Case("language_over_c_utf8", {"LANGUAGE": "de", "LANG": "C.UTF-8"}, "de"),
    # gettext ignores LANGUAGE in the C locale.
    Case("lc_all_c", {"LC_ALL": "C", "LANGUAGE": "de"}, None),
    Case("nothing_set", {}, None),
]


def catalogue(language):
    """The compiled catalogue the program beside it reads."""
    path = os.path.join(os.path.dirname(os.path.abspath(SALVO)), "locale", language,
                        "LC_MESSAGES", "salvo.mo")
    with open(path, "rb") as f:
        return gettext.GNUTranslations(f)


def shown(language, text):
    return text if language is None else catalogue(language).gettext(text)


def environment(folder, extra):
    env = {name: value for name, value in os.environ.items() if name not in LOCALE_NAMES}
    env.update({"HOME": folder, "XDG_CONFIG_HOME": folder, "XDG_DATA_HOME": folder,
                "XDG_STATE_HOME": folder, "XDG_CACHE_HOME": folder})
    env.update(extra)
    return env


class StatusTexts(unittest.TestCase):
    def test_each_language_shows_its_status_texts(self):
        for case in CASES:
            with self.subTest(case=case.name):
                folder = workdir()
                # Station drops the caller's own language; the case's goes in.
                station = Station("one", "computer", folder,
                                  extra_env=environment(folder, dict(case.env, SALVO_PACE="0")))
                self.addCleanup(station.kill)
                placing = shown(case.language, PLACING) % 1
                gave_up = shown(case.language, GAVE_UP)
                if case.language is not None:
                    self.assertNotEqual(gave_up, GAVE_UP)
                if case.language == "de":
                    # Its 'ü' is drawn in code page 860 and comes back to
                    # the transcript in UTF-8.
                    self.assertRegex(gave_up, r"[^\x00-\x7f]")
                station.expect(r"^status 50 300 %s$" % re.escape(placing))
                self.assertTrue(station.has(r"^status 10 200 %s$"
                                            % re.escape(shown(case.language, SYNCHRONISING))))
                station.type(ESCAPE)
                station.expect(r"^status 10 300 %s$" % re.escape(gave_up))
                station.type(ENTER)
                self.assertEqual(station.finish(), 0)


class TerminalTexts(unittest.TestCase):
    def run_salvo(self, extra, arguments=()):
        folder = workdir()
        return subprocess.run([SALVO, *arguments], env=environment(folder, extra),
                              capture_output=True, stdin=subprocess.DEVNULL, timeout=10,
                              text=True, encoding="utf-8")

    def test_help_in_french(self):
        english = self.run_salvo({"LC_ALL": "C"}, ["--help"])
        french = self.run_salvo({"LANGUAGE": "fr", "LANG": "C.UTF-8"}, ["--help"])
        self.assertEqual(english.returncode, 0)
        self.assertEqual(french.returncode, 0)
        self.assertTrue(english.stdout.startswith("Usage: salvo"), english.stdout)
        self.assertEqual(french.stdout, catalogue("fr").gettext(english.stdout))
        self.assertNotEqual(french.stdout, english.stdout)

    def test_a_refused_start_in_german_names_the_setting_as_written(self):
        done = self.run_salvo({"LANGUAGE": "de", "LANG": "C.UTF-8", "SALVO_VIDEO": "headless",
                               "SALVO_SOUND": "loud"})
        self.assertEqual(done.returncode, 1)
        refusal = catalogue("de").gettext("must be '%s' or '%s'") % ("on", "off")
        self.assertEqual(done.stderr, "salvo: SALVO_SOUND=loud: %s\n" % refusal)
        self.assertNotIn("must be", done.stderr)


if __name__ == "__main__":
    unittest.main()
