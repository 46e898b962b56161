"""Two stations over a cable that misbehaves (tools/faulty-cable): whole
games with bytes dropped, damaged, doubled and held back, and the line cut
for good in every phase of a game."""

import dataclasses
import os
import select
import socket
import subprocess
import time
import unittest

from faulty_player import (BOARD_SIZE, CURSOR, END_TEXTS, FAULTY_CABLE, HIT, LOST_LINK, MISS, SHIP,
                           SPLASH, WATER, FaultRun, FaultyCable, board_disagreements, play,
                           run_faulty_games, table)
from station import ENTER, ESCAPE, FLEET, Game, Station, read_png_indices, workdir

GAVE_UP = dict(END_TEXTS)["gave up"]
PARTNER_GAVE_UP = dict(END_TEXTS)["partner gave up"]
BEGIN = r"^log 3 <CPU> LET THE GAME BEGIN$"
FIRST_SEGMENT = r"^status 50 300 POSICIONE O CANO <1> de 25\.$"

# A fixed set of seeds, so that a failure can be run again with the same
# faults at the same byte numbers.
BYTE_FAULT_RUNS = [
    FaultRun("1% seed 11", 0.01, 11, peek=True),
    FaultRun("1% seed 12", 0.01, 12),
    FaultRun("1% seed 13", 0.01, 13, kind="pty", peek=True),
    FaultRun("1% seed 14", 0.01, 14),
    FaultRun("0.1% seed 21", 0.001, 21, peek=True),
    FaultRun("0.1% seed 22", 0.001, 22, kind="pty"),
    FaultRun("0.1% seed 23", 0.001, 23),
    FaultRun("0.1% seed 24", 0.001, 24, peek=True),
]


class ByteFaults(unittest.TestCase):
    def test_every_game_ends_in_a_clear_text_and_leaves_with_status_0(self):
        results = run_faulty_games(BYTE_FAULT_RUNS, parallel=len(BYTE_FAULT_RUNS))
        print("\n" + table(results))
        for run, result in zip(BYTE_FAULT_RUNS, results):
            with self.subTest(run=run.name):
                self.assertEqual(result.findings, [], "files kept in " + result.folder)
                self.assertEqual(len(result.stations), 2)
                for station in result.stations:
                    self.assertIsNotNone(station.end, station.name)
                    self.assertEqual(station.exit_status, 0, station.name)
                if run.rate >= 0.01:
                    self.assertGreater(sum(result.faults.values()), 0, "no fault was injected")
        gentle = [r for run, r in zip(BYTE_FAULT_RUNS, results) if run.rate < 0.01]
        self.assertGreater(sum(sum(r.faults.values()) for r in gentle), 0,
                           "no fault was injected at 0.1%")


# A very bad line: three in a hundred bytes go wrong. Between two salvo
# stations every request is asked for again until it is answered, so each
# game must finish, with both stations knowing the same shots.
BAD_LINE_RUNS = [
    FaultRun("3% seed 8300", 0.03, 8300, peek=True),
    FaultRun("3% seed 8301", 0.03, 8301),
    FaultRun("3% seed 8303", 0.03, 8303, kind="pty"),
]


class BadLine(unittest.TestCase):
    def test_every_game_finishes_with_the_boards_agreeing(self):
        results = run_faulty_games(BAD_LINE_RUNS, parallel=len(BAD_LINE_RUNS))
        print("\n" + table(results))
        for run, result in zip(BAD_LINE_RUNS, results):
            with self.subTest(run=run.name):
                self.assertEqual(result.findings, [], "files kept in " + result.folder)
                self.assertIsNone(result.stall, "nothing moved: " + str(result.stall))
                self.assertTrue(result.finished(), result.outcome())
                self.assertTrue(result.boards_agree)
                self.assertGreater(sum(result.faults.values()), 100, "too few faults injected")


# --- the final boards of both stations, judged against each other ---------

def board(cells):
    """A board of water with `cells` ({(x, y): value}) set, in storage order."""
    made = [WATER] * (BOARD_SIZE * BOARD_SIZE)
    for (x, y), value in cells.items():
        made[x * BOARD_SIZE + y] = value
    return made


# A ship of three down the first column, sunk.
SUNK_OWN = {(0, 0): HIT, (0, 1): HIT, (0, 2): HIT}
SUNK_TARGET = {(0, 0): SHIP, (0, 1): SHIP, (0, 2): SHIP}


@dataclasses.dataclass
class BoardCase:
    name: str
    own: dict  # the shot-at station's own board
    target: dict  # the shooter's target board
    disagree: list  # the (x, y) found not to agree


BOARD_CASES = [
    BoardCase("a miss", {(3, 3): SPLASH}, {(3, 3): MISS}, []),
    BoardCase("a hit", {(0, 0): HIT, (0, 1): SHIP}, {(0, 0): SHIP}, []),
    BoardCase("a hit shot again", {(0, 0): HIT, (0, 1): SHIP}, {(0, 0): HIT}, []),
    BoardCase("a miss shot again", {(3, 3): SPLASH}, {(3, 3): SPLASH}, []),
    BoardCase("the water beside a sunk ship marked",
              SUNK_OWN, {**SUNK_TARGET, (1, 0): MISS, (1, 2): MISS, (0, 3): MISS}, []),
    BoardCase("water marked at a sunk ship's corner",
              SUNK_OWN, {**SUNK_TARGET, (1, 3): MISS}, [(1, 3)]),
    BoardCase("a ship touching a sunk one at a corner, marked",
              {(0, 0): HIT, (1, 1): SHIP}, {(0, 0): SHIP, (1, 1): MISS}, [(1, 1)]),
    BoardCase("water marked beside a ship afloat",
              {(0, 0): HIT, (0, 1): SHIP}, {(0, 0): SHIP, (1, 0): MISS}, [(1, 0)]),
    BoardCase("a ship marked as water", {(0, 0): HIT, (0, 1): SHIP},
              {(0, 0): SHIP, (0, 1): MISS}, [(0, 1)]),
    BoardCase("water marked far from any ship", SUNK_OWN, {**SUNK_TARGET, (7, 7): MISS},
              [(7, 7)]),
    BoardCase("a splash the shooter never heard of", {(3, 3): SPLASH}, {}, [(3, 3)]),
    BoardCase("a hit the shooter never heard of", {(0, 0): HIT, (0, 1): SHIP}, {}, [(0, 0)]),
    BoardCase("a hit taken for a miss", {(0, 0): HIT, (0, 1): SHIP}, {(0, 0): MISS}, [(0, 0)]),
    BoardCase("a splash taken for a hit", {(3, 3): SPLASH}, {(3, 3): SHIP}, [(3, 3)]),
    BoardCase("a ship where no shot fell", {(5, 5): SHIP}, {(5, 5): SHIP}, [(5, 5)]),
    BoardCase("a hit where water is", {}, {(5, 5): HIT}, [(5, 5)]),
    BoardCase("a damaged answer", {(3, 3): SPLASH}, {(3, 3): 3}, [(3, 3)]),
    BoardCase("a cursor left on the target", {(3, 3): SPLASH}, {(3, 3): CURSOR}, []),
]


class BoardAgreement(unittest.TestCase):
    def test_cases(self):
        for case in BOARD_CASES:
            with self.subTest(case.name):
                found = board_disagreements(board(case.own), board(case.target))
                self.assertEqual(sorted((x, y) for x, y, _, _ in found), sorted(case.disagree))


# --- the line cut for good ------------------------------------------------

def at_placement(game):
    one, two = game.stations
    one.expect(FIRST_SEGMENT)
    two.expect(FIRST_SEGMENT)


def at_ready_wait(game):
    one, two = game.stations
    one.place_fleet(FLEET)
    one.expect(r"^status 10 300 Aguardar pelo adversario concluir a colocação$")
    two.expect(FIRST_SEGMENT)


def at_first_shot(game):
    one, two = game.stations
    game.place_in_turn(one, two)


def receiving_second_shot(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    one.shoot((5, 5), 0)  # water
    one.expect(r"^status 10 300 ENVIAR TIRO 1$")
    two.expect(r"^status 10 300 A RECEBER o TIRO 1$")


def shot_on_its_way(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    one.shoot((0, 9), 0)  # a ship of the second fleet (FLEET upside down)


def peek_on_its_way(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    one.shoot((5, 5), 0)
    one.shoot((6, 5), 1)
    one.expect(r"^status 10 300 ENVIAR TIRO 2$")
    one.type(b"*", pause=0.25)


def chat_colour_pixels(station):
    """Pixels of the chat line's cursor block colour on its row."""
    rows = read_png_indices(station.take_screenshot())
    return sum(row[54:630].count(4) for row in rows[468:479])


def typing_a_chat_line(game):
    one, two = game.stations
    game.place_in_turn(one, two)
    before = chat_colour_pixels(one)
    time.sleep(0.25)  # past the prompt's flushKeyboard()
    one.type(b"dmeia frase")
    deadline = time.monotonic() + 10
    while chat_colour_pixels(one) <= before:
        if time.monotonic() > deadline:
            raise AssertionError("the chat line never opened")
        time.sleep(0.05)


@dataclasses.dataclass
class CutCase:
    name: str
    reach: object
    kind: str = "tcp"
    cut_after_text: str = None  # cut when this has crossed; otherwise by signal
    check: object = None  # more to check once both have lost the link


def hit_arrived_but_no_answer(test, one, two):
    test.assertTrue(two.has(r"^tone 1500 50$"), "the shot reached the other station")
    test.assertFalse(one.has(r"^status 10 300 ENVIAR TIRO 1$"), "the answer crossed the cut")
    test.assertFalse(one.has(r"Acertou"))


def statuses(station):
    return [line for line in station.lines() if line.startswith("status ")]


def peek_asked_for(test, one, two):
    test.assertEqual(statuses(one)[-2], "status 10 300 PEEKA", "lost while asking for column A")


CUT_CASES = [
    CutCase("placement", at_placement),
    CutCase("placement over pty pairs", at_placement, kind="pty"),
    CutCase("ready wait", at_ready_wait),
    CutCase("first shot", at_first_shot),
    CutCase("first shot over pty pairs", at_first_shot, kind="pty"),
    CutCase("receiving the second shot", receiving_second_shot),
    CutCase("shot on its way", shot_on_its_way, cut_after_text="TIROA9 1 ~ce#TIROA9 1 ~ce#*",
            check=hit_arrived_but_no_answer),
    CutCase("peek request on its way", peek_on_its_way, cut_after_text="PEEKA 1 ~jf#PEEKA 1 ~jf#*",
            check=peek_asked_for),
    CutCase("typing a chat line", typing_a_chat_line),
]


class LineCut(unittest.TestCase):
    def test_each_phase_ends_both_stations_with_the_lost_link_text(self):
        for case in CUT_CASES:
            with self.subTest(phase=case.name):
                folder = workdir()
                cable = FaultyCable(folder, kind=case.kind, cut_after_text=case.cut_after_text,
                                    cut_on_signal=case.cut_after_text is None)
                self.addCleanup(cable.close)
                game = Game(self, ends=cable.ends)
                case.reach(game)
                if case.cut_after_text is None:
                    cable.cut()
                else:
                    cable.wait_for_log(r"^cut session 1 \(after text", timeout=30)
                one, two = game.stations
                for station in game.stations:
                    station.expect(LOST_LINK, timeout=30)
                if case.check:
                    case.check(self, one, two)
                for station in game.stations:
                    station.type(ENTER)
                    self.assertEqual(station.finish(), 0)
                    self.assertEqual(station.lines()[-1], "exit 0")

    def test_during_synchronisation_the_stations_find_each_other_again(self):
        for kind in ("tcp", "pty"):
            with self.subTest(kind=kind):
                folder = workdir()
                # Two bytes: less than any frame, so no station has heard the
                # other when the line goes.
                cable = FaultyCable(folder, kind=kind, cut_after_bytes=2)
                self.addCleanup(cable.close)
                two = Station("two", cable.ends[1], folder)
                self.addCleanup(two.kill)
                if kind == "pty":
                    # A pty pair carries bytes before anyone is at the other
                    # end: the cut comes while the first station is alone.
                    # The second starts once the new pair is there.
                    cable.wait_for_log(r"^session 2 open")
                one = Station("one", cable.ends[0], folder)
                self.addCleanup(one.kill)
                for station in (one, two):
                    station.expect(BEGIN)
                cable.wait_for_log(r"^cut session 1 \(after 2 bytes\)")
                cable.wait_for_log(r"^session 2 open")
                for station in (one, two):
                    self.assertFalse(station.has(LOST_LINK))
                    station.expect(FIRST_SEGMENT)
                # The game on the new line works: a give-up crosses it.
                one.type(ESCAPE)
                one.expect(GAVE_UP)
                two.expect(PARTNER_GAVE_UP)
                for station in (one, two):
                    station.type(ENTER)
                    self.assertEqual(station.finish(), 0)

    def assert_cut_changes_nothing(self, cable, stations):
        lengths = [len(s.lines()) for s in stations]
        cable.cut()
        # A screenshot is taken inside the station's wait: once it is there,
        # the station has been through its wait loop since the cut.
        for station in stations:
            station.take_screenshot()
        self.assertEqual([len(s.lines()) for s in stations], lengths)

    def test_in_the_final_wait_for_enter_nothing_changes(self):
        folder = workdir()
        cable = FaultyCable(folder, cut_on_signal=True)
        self.addCleanup(cable.close)
        game = Game(self, ends=cable.ends)
        one, two = game.stations
        at_placement(game)
        one.type(ESCAPE)
        one.expect(GAVE_UP)
        two.expect(PARTNER_GAVE_UP)
        self.assert_cut_changes_nothing(cable, game.stations)
        for station, text in ((one, GAVE_UP), (two, PARTNER_GAVE_UP)):
            station.type(ENTER)
            self.assertEqual(station.finish(), 0)
            self.assertRegex(statuses(station)[-1], text)

    def test_after_a_whole_game_nothing_changes(self):
        folder = workdir()
        cable = FaultyCable(folder, cut_on_signal=True)
        self.addCleanup(cable.close)
        def cut_and_watch(stations):
            self.assert_cut_changes_nothing(cable, stations)

        result = play(cable.ends, folder, peek=False, on_both_ended=cut_and_watch)
        self.assertEqual(result.findings, [])
        self.assertTrue(result.finished(), result.outcome())
        self.assertTrue(any(line.startswith("cut ") for line in cable.log_lines()))

    def test_cut_while_the_defeat_waits_for_its_acknowledgement(self):
        # The winner hears END, and its '&' goes into a dead line: the loser,
        # who resends END until it is acknowledged, hears that the link is lost.
        folder = workdir()
        cable = FaultyCable(folder, cut_after_text="END#END#$")
        self.addCleanup(cable.close)
        result = play(cable.ends, folder, peek=False, chat=False)
        self.assertEqual(result.findings, [])
        self.assertEqual(sorted(s.end for s in result.stations), ["link lost", "won"])
        cable.wait_for_log(r"^cut session 1 \(after text")


# --- single faults at chosen places -----------------------------------------
#
# Each of these is one fault that, in the byte fault runs, once put the two
# stations out of step for good.

class SingleFaults(unittest.TestCase):
    def test_a_shot_held_up_between_its_two_copies_counts_once(self):
        # 40 ms is past the 20 ms a receive waits for a message's first byte.
        # Were a frame ended by that wait, "TIROA9#" and "TIROA9#*" would be
        # two messages and two shots: the receiver's half-turn would end one
        # shot early, until both stations waited to receive.
        folder = workdir()
        cable = FaultyCable(folder, stall_after_text="TIROA9 1 ~ce#:40")
        self.addCleanup(cable.close)
        game = Game(self, ends=cable.ends)
        one, two = game.stations
        game.place_in_turn(one, two)
        one.shoot((0, 9), 0, report=r"^log 4 <CPU> Acertou num barco de 5 canos\.$")
        cable.wait_for_log(r"^a>b \d+ stall 0x54 40ms$")
        one.shoot((5, 5), 1)  # water
        one.shoot((6, 5), 2)
        one.expect(r"^status 10 300 A RECEBER o TIRO 0$")
        two.shoot((5, 5), 0)  # water on the first fleet
        self.assertEqual(two.expect(r"^status 10 300 ENVIAR TIRO [12]$"),
                         "status 10 300 ENVIAR TIRO 1",
                         "the other station's turn began one shot early")

    def test_a_lost_acknowledgement_of_the_defeat_still_ends_in_defeat(self):
        # The winner hears END and waits for Enter; its '&' is lost. The
        # loser must not send END for ever, leaving only Escape ("you gave
        # up") as the way out of a game it has lost.
        folder = workdir()
        cable = FaultyCable(folder, drop_byte="&")  # no peek: the only '&' answers END
        self.addCleanup(cable.close)
        # The loser may take a few rounds of its END before it stops asking.
        result = play(cable.ends, folder, peek=False, chat=False, partner_stall_s=20)
        self.assertEqual(result.findings, [])
        self.assertTrue(cable.faults()["drop"] >= 1, "the acknowledgement was dropped")
        self.assertEqual(sorted(s.end for s in result.stations), ["defeated", "won"],
                         result.outcome())


# --- the cable itself ---------------------------------------------------------

def connect_pair(cable):
    ends = []
    for end in cable.ends:
        host, port = end[len("tcp:"):].rsplit(":", 1)
        ends.append(socket.create_connection((host, int(port)), timeout=10))
    cable.wait_for_log(r"^session \d+ open")
    return ends


def receive_until_closed(sock, timeout=10):
    sock.settimeout(timeout)
    data = b""
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk


def expected_from_log(sent, log_lines, direction="a>b"):
    """What the log says the far end must have received."""
    faults = {}
    for line in log_lines:
        words = line.split()
        if len(words) >= 4 and words[0] == direction:
            faults[int(words[1])] = words[2:]
    out = bytearray()
    for index, byte in enumerate(sent):
        kind = faults.get(index, ["none"])
        if kind[0] == "drop":
            continue
        if kind[0] == "corrupt":
            before, after = kind[1].split(">")
            assert int(before, 16) == byte, (index, kind)
            out.append(int(after, 16))
        elif kind[0] == "duplicate":
            out += bytes([byte, byte])
        else:
            out.append(byte)
    return bytes(out)


PAYLOAD = bytes(range(256)) * 16


class CableItself(unittest.TestCase):
    def start(self, **options):
        cable = FaultyCable(workdir(), **options)
        self.addCleanup(cable.close)
        return cable

    def test_what_arrives_is_what_the_log_says(self):
        for rate, seed in ((0.0, 1), (0.05, 7), (0.2, 8)):
            with self.subTest(rate=rate, seed=seed):
                cable = self.start(rate=rate, seed=seed, max_delay_ms=5)
                a, b = connect_pair(cable)
                a.sendall(PAYLOAD)
                a.close()  # its last bytes still reach b, held-back ones too
                received = receive_until_closed(b)
                b.close()
                cable.close()
                self.assertEqual(received, expected_from_log(PAYLOAD, cable.log_lines()))
                faults = cable.faults()
                if rate:
                    self.assertEqual(set(faults), {"drop", "corrupt", "duplicate", "delay"})
                    share = sum(faults.values()) / len(PAYLOAD)
                    self.assertLess(abs(share - rate), rate / 2, faults)
                else:
                    self.assertEqual(received, PAYLOAD)
                self.assertEqual(cable.bytes_carried(), len(PAYLOAD))

    def test_the_same_seed_gives_the_same_faults(self):
        logs = []
        for _ in range(2):
            cable = self.start(rate=0.05, seed=42)
            a, b = connect_pair(cable)
            a.sendall(PAYLOAD)
            a.close()
            receive_until_closed(b)
            b.close()
            cable.close()
            logs.append([line for line in cable.log_lines() if line.startswith("a>b ")])
        self.assertEqual(logs[0], logs[1])
        self.assertGreater(len(logs[0]), 0)

    def test_cuts(self):
        cases = [
            ("after 5 bytes", dict(cut_after_bytes=5), b"0123456789", b"01234"),
            ("after a text", dict(cut_after_text="#*"), b"TIROA0#*TIROB1#*", b"TIROA0#*"),
        ]
        for name, options, sent, arrives in cases:
            with self.subTest(name):
                cable = self.start(**options)
                a, b = connect_pair(cable)
                a.sendall(sent)
                self.assertEqual(receive_until_closed(b), arrives)
                self.assertEqual(receive_until_closed(a), b"", "both sides are cut")
                a.close()
                b.close()
                # The cable takes new stations, and cuts only once.
                a, b = connect_pair(cable)
                a.sendall(sent)
                a.close()
                self.assertEqual(receive_until_closed(b), sent)
                b.close()

    def test_single_faults_at_chosen_places(self):
        cases = [
            ("every '&' lost", dict(drop_byte="&"), b"a&b&&c", b"abc", ["drop 0x26"] * 3),
            ("a stall after each 'ab'", dict(stall_after_text="ab:30"), b"xabyabz", b"xabyabz",
             ["stall 0x79 30ms", "stall 0x7A 30ms"]),
            ("a digit damaged after the first 'ab'", dict(damage_after_text="ab"), b"xab1ab1",
             b"xab2ab1", ["corrupt 0x31>0x32"]),
            ("the last digit damaged", dict(damage_after_text="T"), b"T9T9", b"T0T9",
             ["corrupt 0x39>0x30"]),
            ("a capital damaged", dict(damage_after_text="T"), b"TZ", b"TA", ["corrupt 0x5A>0x41"]),
            ("a small letter damaged", dict(damage_after_text="T"), b"Tq", b"Tr",
             ["corrupt 0x71>0x72"]),
            ("a separator damaged", dict(damage_after_text="T"), b"T#", b"T?",
             ["corrupt 0x23>0x3F"]),
            ("a question mark damaged", dict(damage_after_text="T"), b"T?", b"T!",
             ["corrupt 0x3F>0x21"]),
            ("a control byte damaged", dict(damage_after_text="T"), b"T\x01", b"T?",
             ["corrupt 0x01>0x3F"]),
            ("a byte lost after the first 'ab'", dict(drop_after_text="ab"), b"xab1ab1",
             b"xabab1", ["drop 0x31"]),
            ("a damaged byte is the text the next fault follows",
             dict(damage_after_text="a", drop_after_text="ab"), b"aaab", b"abb",
             ["corrupt 0x61>0x62", "drop 0x61"]),
        ]
        for name, options, sent, arrives, faults in cases:
            with self.subTest(name):
                cable = self.start(**options)
                a, b = connect_pair(cable)
                a.sendall(sent)
                a.close()
                self.assertEqual(receive_until_closed(b), arrives)
                b.close()
                cable.close()
                logged = [line.split(" ", 2)[2] for line in cable.log_lines()
                          if line.startswith("a>b ")]
                self.assertEqual(logged, faults)

    def test_a_fault_aimed_after_a_text_comes_once_whichever_way_the_text_went_first(self):
        for first in ("a", "b"):
            with self.subTest(first=first):
                cable = self.start(damage_after_text="ab", drop_after_text="cd")
                ends = dict(zip("ab", connect_pair(cable)))
                sender, receiver = ends[first], ends["b" if first == "a" else "a"]
                for here, there, sent, arrives in ((sender, receiver, b"ab1cd1", b"ab2cd"),
                                                   (receiver, sender, b"ab1cd1", b"ab1cd1"),
                                                   (sender, receiver, b"ab1cd1", b"ab1cd1")):
                    here.sendall(sent)
                    there.settimeout(10)
                    got = b""
                    while len(got) < len(arrives):
                        got += there.recv(100)
                    self.assertEqual(got, arrives)
                for end in ends.values():
                    end.close()
                cable.close()
                direction = "a>b" if first == "a" else "b>a"
                self.assertEqual(
                    [line for line in cable.log_lines() if line.startswith(("a>b ", "b>a "))],
                    [direction + " 2 corrupt 0x31>0x32", direction + " 5 drop 0x31"])

    def test_the_texts_that_cross_are_logged_as_they_arrive(self):
        cable = self.start(log_texts=True, damage_after_text="ALVO ")
        a, b = connect_pair(cable)
        sent = b"TIROA3 1#TIROA3 1#*ALVO 1#ALVO 1#*\x01X##&Y" + b"Z" * 300 + b"#"
        a.sendall(sent)
        a.close()
        receive_until_closed(b)
        b.close()
        cable.close()
        self.assertEqual(cable.texts(), [
            ("a>b", 8, "TIROA3 1"), ("a>b", 17, "TIROA3 1"), ("a>b", 25, "ALVO 2"),
            ("a>b", 32, "ALVO 1"), ("a>b", 36, "X"), ("a>b", len(sent) - 1, "Z" * 255)])
        self.assertEqual(cable.faults(), {"corrupt": 1})

    def test_pty_pairs_carry_bytes_and_are_made_afresh_after_a_cut(self):
        cable = self.start(kind="pty", cut_on_signal=True)
        for round_number in range(2):
            with self.subTest(round=round_number):
                # After a cut an end's link dangles until the new pair is made.
                deadline = time.monotonic() + 10
                while not all(map(os.path.exists, cable.ends)) and time.monotonic() < deadline:
                    time.sleep(0.01)
                ends = [os.open(path, os.O_RDWR | os.O_NOCTTY) for path in cable.ends]
                os.write(ends[0], b"ola\x01\x00")
                deadline = time.monotonic() + 10
                got = b""
                while len(got) < 5 and time.monotonic() < deadline:
                    ready, _, _ = select.select([ends[1]], [], [], 1)
                    if ready:
                        got += os.read(ends[1], 100)
                self.assertEqual(got, b"ola\x01\x00")
                cable.cut()
                for fd in ends:  # the old slave ends hang up
                    poller = select.poll()
                    poller.register(fd, select.POLLIN)
                    self.assertTrue(any(events & select.POLLHUP for _, events in poller.poll(5000)))
                for fd in ends:
                    os.close(fd)

    def test_bad_options_are_refused_with_a_message(self):
        cases = [
            ("no ends", []),
            ("both kinds of end", ["--listen-a", "0", "--listen-b", "0", "--pty-a", "x"]),
            ("a rate above one", ["--listen-a", "0", "--listen-b", "0", "--drop", "150%"]),
            ("rates adding up past one", ["--listen-a", "0", "--listen-b", "0", "--drop", "0.6",
                                          "--corrupt", "0.6"]),
            ("a delay without its bound", ["--listen-a", "0", "--listen-b", "0", "--delay",
                                           "0.1"]),
            ("a word for a count", ["--listen-a", "0", "--listen-b", "0", "--cut-after-bytes",
                                    "many"]),
            ("an unknown option", ["--listen-a", "0", "--listen-b", "0", "--fast"]),
        ]
        for name, args in cases:
            with self.subTest(name):
                run = subprocess.run([FAULTY_CABLE] + args, capture_output=True, timeout=10)
                self.assertEqual(run.returncode, 2)
                self.assertIn(b"faulty-cable: ", run.stderr)
                self.assertEqual(run.stdout, b"")


if __name__ == "__main__":
    unittest.main()
