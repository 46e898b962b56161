"""The game speaks the player's language as gettext programs choose it, from
the catalogues beside the program in its build folder; in the C locale, or
with nothing chosen, it shows its own texts byte for byte. An English and a
Portuguese station play a whole game against each other."""

import gettext
import os
import re
import subprocess
import unittest
from collections import namedtuple

from faulty_player import compare_boards
from station import ENTER, ESCAPE, LOCALE_NAMES, SALVO, Cable, Station, workdir

# The game's own texts, as the transcript writes them (UTF-8).
SYNCHRONISING = "A SINCRONIZAR OS COMPUTADORES...AGUARDE QUE O OUTRO JOGADOR EXECUTE..."
PLACING = "POSICIONE O CANO <%d> de 25."
GAVE_UP = "Desistiu de jogar...Prima tecla ENTER."
BEGIN = "LET THE GAME BEGIN"
AIMING = "ENVIAR TIRO %d"
WON = "O outro jogador já era...você ganhou...Prima ENTER"
LOST = "JOGO TERMINADO...prima ENTER"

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


class TwoLanguages(unittest.TestCase):
    def test_an_english_and_a_portuguese_station_play_a_whole_game(self):
        folder = workdir()
        cable = Cable("tcp", folder)
        self.addCleanup(cable.close)
        # Neither locale is generated here: each language is found by name.
        languages = (("english", "en", "en_US.UTF-8", 401), ("portuguese", "pt", "pt_PT.UTF-8", 402))
        stations = []
        for (name, language, locale, seed), end in zip(languages, cable.ends):
            env = environment(folder, {"LANG": locale, "SALVO_PLAYER": "computer:3",
                                       "SALVO_PACE": "0", "SALVO_SEED": str(seed)})
            station = Station(name, end, folder, extra_env=env, stdin=subprocess.DEVNULL)
            self.addCleanup(station.kill)
            stations.append((station, language))
        for station, _ in stations:
            self.assertEqual(station.finish(timeout=120), 0, station.name)

        endings = []
        for station, language in stations:
            with self.subTest(station=station.name):
                lines = station.lines()
                self.assertIn("log 3 <CPU> " + shown(language, BEGIN), lines)
                self.assertIn("status 10 300 " + shown(language, AIMING) % 0, lines)
                won = "status 10 300 " + shown(language, WON) in lines
                lost = "status 10 350 " + shown(language, LOST) in lines
                endings.append("won" if won and not lost else "lost" if lost and not won else "?")
                self.assertEqual(lines[-1], "exit 0")
        self.assertEqual(sorted(endings), ["lost", "won"])
        english = stations[0][0].lines()
        for text in (AIMING % 0, WON, LOST):
            self.assertNotIn("status 10 300 " + text, english, "the English station shows Portuguese")
            self.assertNotIn("status 10 350 " + text, english)
        self.assertEqual(compare_boards([station for station, _ in stations]), [])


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
