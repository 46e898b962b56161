"""Two salvo stations that ask again for what the line lost: whole games over
a cable that damages or loses one byte at a place where the plain protocol
could lose a move. Each game must still end with one station the winner and
the other defeated, both knowing the same shots, every report and chat line
shown once; the cable's log of the texts that crossed shows the fault and
the request sent again. A station that speaks only the plain protocol must
hear nothing new from its partner."""

import dataclasses
import re
import shutil
import unittest

from faulty_player import SALVO_STATION_ENV, FaultRun, crossed_texts, run_faulty_games, table

BOTH_SALVO = (SALVO_STATION_ENV, SALVO_STATION_ENV)
# Station one is the cable's end a, station two its end b.
WAY_TO = {"one": "b>a", "two": "a>b"}
OTHER_WAY = {"a>b": "b>a", "b>a": "a>b"}
# The chat line each station types (faulty_player.play).
CHAT_LINES = {"one": "ola de um", "two": "ola de dois"}
LOST_CHAT = "A mensagem não chegou ao outro jogador."

# Between two salvo stations each text of asking again ends in its check.
CHECK = r"(?: ~[a-z]{2})?$"
CHECKED = re.compile(r" ~[a-z]{2}$")
FIRST_SHOT = r"^TIRO[A-J]\d 1" + CHECK
FIRST_CHAT = r"^1 MENSAGE "
NUMBERED_ANSWER = re.compile(r"^ALVO (\d+) \d+ (?:-|([CA])(\d))" + CHECK)
PLAIN_REPORT = re.compile(r"^(COMP|AFUN) (.*)$")
SHOWN_REPORT = re.compile(r"^log (?:4|12) <CPU> (?:Acertou|Afundou) ")
FAULT = re.compile(r"^(a>b|b>a) \d+ (corrupt|drop) ")


@dataclasses.dataclass
class SingleFault:
    name: str
    how: str  # "damage" or "drop": what becomes of the byte after `after`
    after: str  # the text after whose first crossing, either way, the byte goes wrong
    # What must cross whole after the fault: the request sent again. The
    # last VISTO is asked for by nobody: there the defeat, sent once the
    # wait for it has run out, stands in.
    again: str
    back: bool = False  # `again` crosses the other way from the fault
    peek: bool = False  # only where the fault needs one: a peek takes 7.5 s
    # The other copy of the faulty frame is taken by itself, and `again`
    # must not cross after the fault (a column, whose cells one damaged
    # byte never turns into others).
    once: bool = False


# The first shot and answer of a game cross both ways; which station shoots
# first is drawn, so each text here fits either. Station one's first shot
# sinks a ship of one (A1), station two's hits the ship of five (C5); only
# station one shoots at A9, with its 17th shot. The winner sinks the last
# ship with its 25th shot, and the defeat follows at once: the last segment
# ends the game between two salvo stations.
CASES = [
    SingleFault("the first shot's column damaged", "damage", "TIRO", FIRST_SHOT),
    SingleFault("the first shot's row lost", "drop", "TIROA", FIRST_SHOT),
    SingleFault("a later shot's number damaged", "damage", "TIROA9 ", r"^TIROA9 17" + CHECK),
    SingleFault("the first answer damaged", "damage", "ALVO 1 ", FIRST_SHOT, back=True),
    SingleFault("a byte of the first answer lost", "drop", "ALVO 1 ", FIRST_SHOT, back=True),
    SingleFault("the report of a hit damaged", "damage", "ALVO 1 12 C", FIRST_SHOT, back=True),
    SingleFault("the report of a sinking cut short", "drop", "ALVO 1 12 A", FIRST_SHOT,
                back=True),
    # The station shot at turns to shooting once it has answered the third
    # shot, and to END once it has answered the one that sank its fleet: the
    # shot is asked for again after it has moved on.
    SingleFault("the answer to a half-turn's last shot damaged", "damage", "ALVO 3 ",
                r"^TIRO[A-J]\d 3" + CHECK, back=True),
    SingleFault("a byte of the answer to the winning shot lost", "drop", "ALVO 25 ",
                r"^TIRO[A-J]\d 25" + CHECK, back=True),
    SingleFault("a peek request damaged", "damage", "PEEKA 1", r"^PEEKA 1" + CHECK, peek=True),
    SingleFault("a peek request's number lost", "drop", "PEEKE ", r"^PEEKE 1" + CHECK, peek=True),
    SingleFault("a peek column damaged", "damage", "COLUNA A ", r"^PEEKA 1" + CHECK, back=True,
                peek=True, once=True),
    SingleFault("a cell of a peek column lost", "drop", "COLUNA J ", r"^PEEKJ 1" + CHECK, back=True,
                peek=True, once=True),
    SingleFault("a chat line damaged", "damage", "1 MENSAGE ", FIRST_CHAT),
    SingleFault("a byte of a chat line lost", "drop", "MENSAGE ola de", FIRST_CHAT),
    SingleFault("a chat confirmation damaged", "damage", "LIDO ", FIRST_CHAT, back=True),
    SingleFault("a chat confirmation's separator lost", "drop", "LIDO 1", FIRST_CHAT, back=True),
    SingleFault("the offer in READY damaged", "damage", "AGAIN", r"^READY .* AGAIN1 FIM1( |$)"),
    SingleFault("the offer in READY cut short", "drop", "AGAIN", r"^READY .* AGAIN1 FIM1( |$)"),
    SingleFault("the last-segment offer in READY damaged", "damage", "FIM", r"^READY .* FIM1( |$)"),
    SingleFault("the last VISTO damaged", "damage", "VISTO 25", r"^END$", back=True),
    SingleFault("the last VISTO's separator lost", "drop", "VISTO 25", r"^END$", back=True),
]


def fault_run(case):
    option = "damage_after_text" if case.how == "damage" else "drop_after_text"
    return FaultRun(case.name, 0.0, 1, peek=case.peek, envs=BOTH_SALVO,
                    cable={option: case.after, "log_texts": True})


DESIGN_RUN = FaultRun("a design station and a salvo station", 0.0, 1, peek=True,
                      design_station=True, cable={"log_texts": True})


def texts_of(result, way):
    return [text for _, w, _, text in crossed_texts(result.cable_log) if w == way]


def whole_frames(texts):
    """The texts that came twice alike in a row: frames whose two copies
    both arrived whole, which a station acts on."""
    frames, i = [], 0
    while i + 1 < len(texts):
        if texts[i] == texts[i + 1]:
            frames.append(texts[i])
            i += 2
        else:
            i += 1
    return frames


def reports_due(frames):
    """The report lines a shooter must show for the answers that reached it:
    one for each numbered answer with a hit (however often it came), or for
    each plain report."""
    due, answered = [], set()
    for text in frames:
        numbered = NUMBERED_ANSWER.match(text)
        plain = PLAIN_REPORT.match(text)
        if numbered and numbered.group(1) not in answered:
            answered.add(numbered.group(1))
            if numbered.group(2) == "C":
                due.append("log 4 <CPU> Acertou num barco de %s canos." % numbered.group(3))
            elif numbered.group(2) == "A":
                due.append("log 12 <CPU> Afundou um barco de %s canos." % numbered.group(3))
        elif plain:
            colour = 4 if plain.group(1) == "COMP" else 12
            due.append("log %d <CPU> %s" % (colour, plain.group(2)))
    return due


def faults_of(result):
    """[(log line index, line)] of the faults in the cable's log."""
    return [(index, line) for index, line in enumerate(result.cable_log) if FAULT.match(line)]


def faulty_texts(result):
    """The log line indexes of the texts the faults fell in: the first to
    cross the fault's way after it."""
    found = set()
    texts = crossed_texts(result.cable_log)
    for fault_index, line in faults_of(result):
        way = FAULT.match(line).group(1)
        found.update(next(([index] for index, w, _, _ in texts
                           if w == way and index > fault_index), []))
    return found


def game_problems(result):
    """What is wrong with a game that must have ended normally, whatever the
    line did: it must be finished with agreeing boards, every shot answered
    alike however often it was asked for (nothing landed twice), and each
    station must have shown each report and its partner's chat line once."""
    problems = list(result.findings)
    if not result.finished():
        problems.append("not finished: " + result.outcome())
    elif not result.boards_agree:
        problems.append("the boards do not agree")
    faulty = faulty_texts(result)
    for way in ("a>b", "b>a"):
        answers = {}
        for index, w, _, text in crossed_texts(result.cable_log):
            numbered = NUMBERED_ANSWER.match(text)
            if w == way and numbered and index not in faulty:
                answers.setdefault(numbered.group(1), set()).add(text)
        differing = sorted(sorted(texts) for texts in answers.values() if len(texts) > 1)
        if differing:
            problems.append("shots answered differently when asked again, %s: %r"
                            % (way, differing[:4]))
    for name, lines in result.transcripts.items():
        shown = [line for line in lines if SHOWN_REPORT.match(line)]
        due = reports_due(whole_frames(texts_of(result, WAY_TO[name])))
        if shown != due:
            first = next(i for i, pair in enumerate(zip(shown + [None], due + [None]))
                         if pair[0] != pair[1])
            problems.append("%s showed %d reports for the %d that came; from report %d on, "
                            "%r for %r" % (name, len(shown), len(due), first + 1,
                                           shown[first:first + 2], due[first:first + 2]))
        partner = "two" if name == "one" else "one"
        chats = [line.split(" ", 3)[3] for line in lines if line.startswith("log ")
                 and line.split(" ")[2] == "<other>"]
        if chats != [CHAT_LINES[partner]]:
            problems.append("%s showed its partner's chat lines %r" % (name, chats))
        if any(LOST_CHAT in line for line in lines):
            problems.append("%s gave a chat line up for lost" % name)
    return problems


def fault_problems(case, result):
    """What is wrong with the fault itself: it must have come once, right
    after its text, and what it cost must have crossed again."""
    problems = []
    faults = faults_of(result)
    kind = "corrupt" if case.how == "damage" else "drop"
    if len(faults) != 1 or FAULT.match(faults[0][1]).group(2) != kind:
        return problems + ["not one %s but: %r" % (kind, [line for _, line in faults])]
    fault_index, fault_line = faults[0]
    way = FAULT.match(fault_line).group(1)
    texts = crossed_texts(result.cable_log)
    hit = next((text for index, w, _, text in texts if w == way and index > fault_index), "")
    if case.after not in hit:
        problems.append("the fault (%s) came in %r, not after %r" % (fault_line, hit, case.after))
    again_way = OTHER_WAY[way] if case.back else way
    again = [text for index, w, _, text in texts
             if w == again_way and index > fault_index and re.search(case.again, text)]
    if case.once:
        if again:
            problems.append("after the fault (%s) %s carried %r again, %d times"
                            % (fault_line, again_way, case.again, len(again)))
    # Both copies of one more frame: one copy may be the faulty frame's own.
    elif len(again) < 2:
        problems.append("after the fault (%s) %s carried %r only %d times"
                        % (fault_line, again_way, case.again, len(again)))
    for w in ("a>b", "b>a"):
        if not any(NUMBERED_ANSWER.match(text) for text in texts_of(result, w)):
            problems.append("no numbered answer crossed %s: the stations did not agree to "
                            "ask again" % w)
        if not any(CHECKED.search(text) for text in texts_of(result, w)):
            problems.append("no text with its check crossed %s: the stations did not agree "
                            "on the check" % w)
    return problems


# A design station's partner hears its READY without the offer and speaks
# the plain protocol from then on.
NEW_TEXT = re.compile(r"^(ALVO|VISTO|LIDO|COLUNA) |^\d+ MENSAGE |^TIRO(?![A-J]\d$)|"
                      r"^PEEK(?![A-J]$)| ~[a-z]{2}$")


def design_problems(result):
    problems = []
    for way in ("a>b", "b>a"):
        texts = texts_of(result, way)
        new = sorted({text for text in texts if NEW_TEXT.search(text)})
        if new:
            problems.append("%s carried new texts: %r" % (way, new[:8]))
        if not any(text.startswith("TIRO") for text in texts):
            problems.append("no shot crossed %s" % way)
    if any("AGAIN1" in text for text in texts_of(result, WAY_TO["one"])):
        problems.append("the design station offered to ask again")
    if not any("AGAIN1" in text for text in texts_of(result, WAY_TO["two"])):
        problems.append("the salvo station did not offer to ask again")
    if any("SOMA1" in text for text in texts_of(result, WAY_TO["one"])):
        problems.append("the design station offered the text check")
    if not any("SOMA1" in text for text in texts_of(result, WAY_TO["two"])):
        problems.append("the salvo station did not offer the text check")
    if any("FIM1" in text for text in texts_of(result, WAY_TO["one"])):
        problems.append("the design station offered to end at the last segment")
    if not any("FIM1" in text for text in texts_of(result, WAY_TO["two"])):
        problems.append("the salvo station did not offer to end at the last segment")
    return problems


class AskingAgain(unittest.TestCase):
    maxDiff = None

    def test_single_faults_and_a_design_station(self):
        runs = [fault_run(case) for case in CASES] + [DESIGN_RUN]
        results = run_faulty_games(runs, parallel=len(runs), keep=True)
        print("\n" + table(results))
        for run, result in zip(runs, results):
            print("%-45s %5.1f s  %s" % (run.name, result.duration_s, result.outcome()))
        checks = [(case.name, result, lambda c=case, r=result: fault_problems(c, r))
                  for case, result in zip(CASES, results)]
        checks.append((DESIGN_RUN.name, results[-1], lambda: design_problems(results[-1])))
        for name, result, more in checks:
            with self.subTest(name):
                problems = game_problems(result) + more()
                self.assertEqual(problems, [], "files kept in " + result.folder)
                shutil.rmtree(result.folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
