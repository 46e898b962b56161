#!/usr/bin/env python3
"""The whole-process figures: real stations (the salvo program, and
salvo_probe, the same program with a stopwatch on its surfaces) driven by a
player script over loopback TCP or a pty pair, measured from outside.

  cpu      CPU time over wall time in each waiting state, headless and in a
           window on a virtual X display
  games    a scripted whole game: wall time against the floor the protocol
           and the players impose, each shot's round trip, the bytes
  keys     key latency: a key becomes readable, the screen changes
  flood    a peer that floods the line with junk: CPU, and how soon Escape
           still gives up

Writes one JSON document with every figure."""

import argparse
import json
import random
import re
import socket
import statistics
import sys
import threading
import time

from bench_station import BenchStation, read_probe
from station import ENTER, ESCAPE, FLEET, LEFT, RIGHT, Cable, free_port, ship_cells, workdir

SAMPLE_S = 10.0
PAUSE_S = 0.1            # the player's look before each shot, chat or peek
TONE_CHAT = ("1000", "50")
ACK_MS = 500             # before the '&' of a frame that asks for one
PEEK_PACE_MS = 25        # before each of a peek column's ten cells
BYTE_TIMEOUT_MS = 20     # link/port.h
DEPARTURE_COPIES = 3     # after_game/after_game.h: a leaving station says so
DEPARTURE_GAP_MS = 100   # three times, this far apart
BAUD_BITS_PER_BYTE = 10  # 8N1
BAUD = 38400
# A hundred times what a 38,400-baud line carries.
FLOOD_BYTES_PER_S = 350_000
FLOOD_SAMPLE_S = 5.0
FLOOD_CHUNK_S = 0.005

DEFENDER_FLEET = list(reversed(FLEET))
BOARD_CELLS = 10
# Where the loser aims when it misses: the rows of the winner's board with
# no ship.
LOSER_WATER = [(x, y) for y in (7, 8, 9) for x in range(BOARD_CELLS)]
GAME_BEGINS = r"^log 3 <CPU> LET THE GAME BEGIN$"
SYNCHRONISING = r"^status 10 200 A SINCRONIZAR"
WAITING_FOR_OTHER = r"^status 10 300 Aguardar pelo adversario concluir a colocação$"
OTHER_READY = r"^log 15 <CPU> O outro jogador está preparado!!!$"
REPORT = r"^log (4|12) <CPU> "
PLACEMENT_PROMPT = r"^status 50 300 POSICIONE O CANO <1> de 25\.$"
# The salvo look's answer to Enter on a cell whose content is known.
REFUSAL_BUZZ = r"^tone 1500 150$"
GIVEN_UP = r"^status 10 300 Desistiu de jogar"


def log(message):
    print("  " + message, file=sys.stderr, flush=True)


def shooting_prompt(n):
    return r"^status 10 300 ENVIAR TIRO %d$" % n


def receiving_prompt(n):
    return r"^status 10 300 A RECEBER o TIRO %d$" % n


def cpu_share(st, seconds=SAMPLE_S):
    cpu0, wall0 = st.cpu_seconds(), time.monotonic()
    time.sleep(seconds)
    cpu1, wall1 = st.cpu_seconds(), time.monotonic()
    return (cpu1 - cpu0) / (wall1 - wall0)


def stop(*stations):
    for st in stations:
        if st is not None:
            st.kill()


# --- CPU while waiting ---------------------------------------------------------

def cpu_states(salvo, display=None):
    """One station (headless, or in a window when display is given) led
    through every waiting state, held in each for SAMPLE_S."""
    folder = workdir()
    cable = Cable("tcp", folder)
    under = peer = None
    shares = {}
    try:
        under = BenchStation("under-test", cable.ends[0], folder, salvo, display)
        under.expect(SYNCHRONISING)
        time.sleep(0.5)
        shares["synchronising alone"] = cpu_share(under)
        peer = BenchStation("peer", cable.ends[1], folder, salvo)
        for st in (under, peer):
            st.expect(GAME_BEGINS)
        under.eventually_has(PLACEMENT_PROMPT)
        time.sleep(0.3)
        shares["placement prompt"] = cpu_share(under)
        under.place_fleet(FLEET)
        under.expect(WAITING_FOR_OTHER)
        time.sleep(0.3)
        shares["READY wait"] = cpu_share(under)
        peer.eventually_has(OTHER_READY)
        peer.place_fleet(DEFENDER_FLEET)
        peer.expect(receiving_prompt(0))
        for n, cell in enumerate([(0, 0), (1, 0), (2, 0)]):  # water on the peer's board
            under.shoot(cell, n)
        under.expect(receiving_prompt(0))
        time.sleep(0.3)
        shares["receiving half-turn"] = cpu_share(under)
        under.type(b"d")
        time.sleep(0.3)
        shares["chat line"] = cpu_share(under)
        under.type(b"bench\r")
        under.expect(r"^log 14 <ME> bench$")
        under.type(ESCAPE, pause=0.1)
        under.expect(GIVEN_UP)
        time.sleep(0.3)
        shares["final wait for Enter"] = cpu_share(under)
        peak = under.peak_rss_kb()
        under.type(ENTER)
        peer.expect(r"desistiu")
        peer.type(ENTER)
        under.finish()
        peer.finish()
        return {"shares": shares, "peak_rss_kb": peak}
    finally:
        stop(under, peer)
        cable.close()


# --- a scripted whole game ---------------------------------------------------------

class Player:
    """One side of the scripted game: its station, which of its shooting
    prompts has already been read, and which cells of the other board it
    knows: those it has fired at, and the water round a ship it has sunk,
    which the salvo look refuses to spend a shot on."""

    def __init__(self, st, fleet_of_other):
        self.st = st
        self.ships_of_other = set(ship_cells(fleet_of_other))
        self.fleet_of_other = ships(fleet_of_other)
        self.known = set()
        self.prompt_read = None

    def prompt(self, n):
        if self.prompt_read == n:
            self.prompt_read = None
        else:
            self.st.expect(shooting_prompt(n))

    def count(self, pattern):
        regex = re.compile(pattern)
        return sum(1 for line in self.st.lines() if regex.search(line))

    def untried_water(self):
        """The first cell of the loser's water rows that tells something."""
        for cell in LOSER_WATER:
            if cell not in self.known and cell not in self.ships_of_other:
                return cell
        raise AssertionError("%s: no untried water left to aim at" % self.st.name)

    def learn(self, cell):
        """The answer to a shot at cell has come: the cell is known, and a
        ship it sank makes its surroundings known too."""
        self.known.add(cell)
        for ship in self.fleet_of_other:
            if cell in ship and ship <= self.known:
                self.known |= {(x + dx, y + dy) for x, y in ship for dx in (-1, 0, 1)
                               for dy in (-1, 0, 1)
                               if 0 <= x + dx < BOARD_CELLS and 0 <= y + dy < BOARD_CELLS}

    def await_answer(self, cell):
        """The answer to the shot just fired at cell, or at once a clear
        failure when the station refused the shot (its buzz), rather than
        a wait for a prompt that does not come."""
        line = self.st.expect(r"^event target %d %d (water|hit)$|%s" % (cell + (REFUSAL_BUZZ,)))
        if re.search(REFUSAL_BUZZ, line):
            raise AssertionError("%s refused the shot at %r: its content is known already"
                                 % (self.st.name, cell))
        self.learn(cell)


def ships(rows):
    """The fleet's ships, each as the set of its cells (segments that touch
    side by side belong to one ship)."""
    left = set(ship_cells(rows))
    found = []
    while left:
        todo = [left.pop()]
        ship = set(todo)
        while todo:
            x, y = todo.pop()
            for near in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if near in left:
                    left.remove(near)
                    ship.add(near)
                    todo.append(near)
        found.append(ship)
    return found


def shooter_steps():
    """The winner's turns: a chat, a sinking, a miss, the peek, the peek
    shown again, and every segment of the other fleet, with a miss at the
    start of every other turn; the last shot of the last turn sinks the
    last ship."""
    hits = ship_cells(DEFENDER_FLEET)
    steps = [("chat", b"ola do posto"), ("shot", (0, 3)), ("shot", (1, 0)), ("peek",),
             ("shot", (2, 3)), ("showpeek",), ("shot", (0, 5)), ("shot", (1, 5)), ("shot", (3, 5))]
    for cell in [s[1] for s in steps if s[0] == "shot"]:
        if cell in hits:
            hits.remove(cell)
    for turn in range(8):
        for shot in range(3):
            if shot == 0 and turn % 2 == 0:
                steps.append(("shot", (2 + turn, 0)))
            else:
                steps.append(("shot", hits.pop(0)))
    assert not hits
    return steps


def loser_steps():
    """The other side's turns: a chat, a hit, a sinking, then water it has
    not tried yet (each chosen when it is fired); in its second turn the
    winner chats while it receives."""
    steps = [("chat", b"ola do outro"), ("shot", (9, 0)), ("shot", (0, 6)), ("water",),
             ("water",), ("otherchat", b"chat ao receber"), ("water",), ("water",)]
    steps += [("water",)] * 21
    return steps


def play_turn(me, other, steps):
    """Runs steps until three shots have gone out."""
    base = [other.count(receiving_prompt(n)) for n in range(3)]
    shots = 0
    while shots < 3:
        step = steps.pop(0)
        kind = step[0]
        if kind in ("shot", "water"):
            me.prompt(shots)
            cell = step[1] if kind == "shot" else me.untried_water()
            if cell in me.known:
                raise AssertionError("%s would aim at %r, a cell it knows already"
                                     % (me.st.name, cell))
            me.st.type(me.st.move("target", cell) + ENTER, pause=PAUSE_S)
            me.await_answer(cell)
            if cell in me.ships_of_other:
                if shots < 2:
                    me.st.expect(shooting_prompt(shots + 1))
                    me.prompt_read = shots + 1
                me.st.expect(REPORT)
            shots += 1
        elif kind == "chat":
            me.prompt(shots)
            me.st.type(b"d" + step[1] + ENTER, pause=PAUSE_S)
            me.st.expect(r"^log 14 <ME> " + step[1].decode() + "$")
            other.st.expect(r"^log 10 <other> " + step[1].decode() + "$")
        elif kind == "otherchat":
            # The receiving side chats at its prompt for this shot, which
            # shows with the shooter's.
            me.prompt(shots)
            me.prompt_read = shots
            deadline = time.monotonic() + 30
            while other.count(receiving_prompt(shots)) <= base[shots]:
                if time.monotonic() > deadline:
                    raise AssertionError("no receiving prompt %d" % shots)
                time.sleep(0.001)
            other.st.type(b"d" + step[1] + ENTER, pause=PAUSE_S)
            other.st.expect(r"^log 14 <ME> " + step[1].decode() + "$")
            me.st.expect(r"^log 10 <other> " + step[1].decode() + "$")
        elif kind == "peek":
            me.prompt(shots)
            me.st.type(b"*", pause=PAUSE_S)
            for letter in "ABCDEFGHIJ":
                me.st.expect(r"^status 10 300 PEEK%s$" % letter)
        elif kind == "showpeek":
            me.prompt(shots)
            me.st.type(b"?", pause=PAUSE_S)


def protocol_floor(transcripts, paused_s, line_bytes, bytes_per_s):
    """What the protocol and the players impose on a game, in seconds, and
    its parts: every tone on the way (a received chat's tone sounds while
    the other player pauses, so it is off the way), every acknowledgement's
    500 ms, every peek cell's 25 ms, the READY exchange's one byte time-out
    on each side, the gaps between the copies of the farewell a station
    sends as it leaves a game that offered a new one (both leave at once, so
    once), the script's pauses, the bytes at the line's speed."""
    tones_ms = 0
    peeks = 0
    ends = 0
    offered = False
    for lines in transcripts:
        previous = ""
        for line in lines:
            parts = line.split()
            if parts[:1] == ["tone"]:
                chat_tone = previous.startswith("log 10 <other>") and tuple(parts[1:3]) == TONE_CHAT
                if not chat_tone:
                    tones_ms += int(parts[2])
            elif line.startswith("status 10 300 PEEK"):
                peeks += 1
            elif line.startswith("status 10 300 you loose"):
                ends += 1
            elif line == "event new-game offered":
                offered = True
            previous = line
    parts = {
        "tones_s": tones_ms / 1000,
        "acknowledgements_s": (peeks + ends) * ACK_MS / 1000,
        "peek_pauses_s": peeks * 10 * PEEK_PACE_MS / 1000,
        "ready_time_outs_s": 2 * BYTE_TIMEOUT_MS / 1000,
        "departure_s": (DEPARTURE_COPIES - 1) * DEPARTURE_GAP_MS / 1000 if offered else 0.0,
        "script_pauses_s": paused_s,
        "line_bytes_s": line_bytes / bytes_per_s if bytes_per_s else 0.0,
    }
    return sum(parts.values()), parts


def summary_ms(values_ns):
    if not values_ns:
        return None
    values = sorted(v / 1e6 for v in values_ns)
    return {"count": len(values), "median_ms": statistics.median(values),
            "p90_ms": values[min(len(values) - 1, int(0.9 * len(values)))],
            "max_ms": values[-1], "min_ms": values[0]}


def scripted_game(probe, kind):
    folder = workdir()
    cable = Cable(kind, folder)
    one = two = None
    try:
        one = BenchStation("one", cable.ends[0], folder, probe)
        two = BenchStation("two", cable.ends[1], folder, probe)
        for st in (one, two):
            st.expect(GAME_BEGINS)
        started = time.monotonic()
        winner = Player(one, DEFENDER_FLEET)
        loser = Player(two, FLEET)
        one.place_fleet(FLEET)
        one.expect(WAITING_FOR_OTHER)
        two.eventually_has(OTHER_READY)
        two.place_fleet(DEFENDER_FLEET)
        two.expect(receiving_prompt(0))
        mine, theirs = shooter_steps(), loser_steps()
        while mine:
            play_turn(winner, loser, mine)
            if mine:
                play_turn(loser, winner, theirs)
        one.expect(r"^status 10 300 O outro jogador já era\.\.\.você ganhou\.\.\.Prima ENTER$")
        two.expect(r"^status 10 350 JOGO TERMINADO\.\.\.prima ENTER$")
        one.type(ENTER)
        two.type(ENTER)
        statuses = (one.finish(), two.finish())
        wall = time.monotonic() - started
        if statuses != (0, 0):
            raise AssertionError("the stations ended with %r" % (statuses,))
        probes = [read_probe(st.probe_out) for st in (one, two)]
        line_bytes = sum(p["bytes_out"] for p in probes)
        # Loopback TCP and a pty pair carry bytes as fast as they are written:
        # the bytes add nothing to the floor there. What the same bytes would
        # take on a serial cable is given beside it.
        floor, parts = protocol_floor([one.lines(), two.lines()], one.paused + two.paused,
                                      line_bytes, None)
        water_rtts = [s["answer"] - s["enter"] for p in probes for s in p["shots"]
                      if s["value"] == 9 and s["answer"] > 0]
        all_rtts = [s["answer"] - s["enter"] for p in probes for s in p["shots"] if s["answer"] > 0]
        return {
            "kind": kind,
            "wall_s": wall,
            "floor_s": floor,
            "floor_parts": parts,
            "overhead": wall / floor - 1,
            "line_bytes": line_bytes,
            "line_writes": sum(p["writes"] for p in probes),
            "serial_line_s": line_bytes * BAUD_BITS_PER_BYTE / BAUD,
            "shots": len(all_rtts),
            "water_shot_rtt": summary_ms(water_rtts),
            "heap_allocations": [p["heap_allocations"] for p in probes],
        }
    finally:
        stop(one, two)
        cable.close()


# --- key latency ------------------------------------------------------------------

def latencies(key_times, event_times):
    """For each key, the first screen change at or after it."""
    events = sorted(event_times)
    found, missed = [], 0
    index = 0
    for t in key_times:
        while index < len(events) and events[index] < t:
            index += 1
        if index == len(events) or events[index] - t > 500_000_000:
            missed += 1
        else:
            found.append(events[index] - t)
    return found, missed


def key_latency(probe, salvo, display=None, keys=60):
    """Keys one at a time to a station that waits for a key on an idle line:
    cursor moves at the placement prompt, then characters of a chat line."""
    folder = workdir()
    cable = Cable("tcp", folder)
    under = peer = None
    rng = random.Random(4780)
    try:
        under = BenchStation("under-test", cable.ends[0], folder, probe, display)
        under.expect(SYNCHRONISING)
        time.sleep(0.5)
        sync_window = (time.monotonic_ns(), None)
        time.sleep(2.0)
        sync_window = (sync_window[0], time.monotonic_ns())
        peer = BenchStation("peer", cable.ends[1], folder, salvo)
        for st in (under, peer):
            st.expect(GAME_BEGINS)
        under.expect(PLACEMENT_PROMPT)
        time.sleep(0.3)
        cursor_times = []
        for i in range(keys):
            cursor_times.append(time.monotonic_ns())
            under.type(RIGHT if i % 2 == 0 else LEFT)
            time.sleep(rng.uniform(0.025, 0.045))
        under.type(b"d")
        time.sleep(0.2)
        chat_times = []
        letters = b"abcdefghijklmnopqrstuvwxyz"
        for i in range(min(keys, 50)):
            chat_times.append(time.monotonic_ns())
            under.type(letters[i % len(letters):i % len(letters) + 1])
            time.sleep(rng.uniform(0.025, 0.045))
        under.type(ENTER)
        under.expect(r"^log 14 <ME> ")
        under.type(ESCAPE, pause=0.1)
        under.expect(GIVEN_UP)
        under.type(ENTER)
        under.finish()
        peer.expect(r"desistiu")
        peer.type(ENTER)
        peer.finish()
        record = read_probe(under.probe_out)
        if display:
            changes = [paint[-1] for paint in record["paints"]]
        else:
            changes = record["presents"]
        result = {}
        for name, times in (("cursor", cursor_times), ("chat", chat_times)):
            found, missed = latencies(times, changes)
            result[name] = summary_ms(found) or {}
            result[name]["missed"] = missed
        if display:
            start, end = sync_window
            paints = [p for p in record["paints"] if start <= p[-1] <= end]
            result["sync_paints_per_s"] = len(paints) / ((end - start) / 1e9)
        return result
    finally:
        stop(under, peer)
        cable.close()


# --- a flooding peer ---------------------------------------------------------------

def connect_when_listening(port, timeout_s=10):
    deadline = time.monotonic() + timeout_s
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


class FloodingRelay:
    """The cable between the station under test and a real peer: bytes pass
    both ways until flood() is called; from then on the peer is cut off and
    the station gets junk at a steady rate instead, lower-case letters and
    digits only, which can neither end a frame nor spell a keyword."""

    def __init__(self, under_listens):
        self.under_listens = under_listens
        self.flooding = threading.Event()
        self.stopped = threading.Event()
        self.flooded_bytes = 0
        self.flood_seconds = 0.0
        self.failure = None
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        relay_end = "tcp:127.0.0.1:%d" % self.listener.getsockname()[1]
        self.station_port = free_port()
        station_end = "tcp-listen:127.0.0.1:%d" % self.station_port
        self.under_end, self.peer_end = ((station_end, relay_end) if under_listens
                                         else (relay_end, station_end))
        self.sockets = []

    def start(self):
        """Call once both stations have been started."""
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        try:
            self.listener.settimeout(30)
            accepted, _ = self.listener.accept()
            connected = connect_when_listening(self.station_port)
            under, peer = (connected, accepted) if self.under_listens else (accepted, connected)
            for s in (under, peer):
                s.settimeout(None)
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.sockets = [under, peer]
            threading.Thread(target=self._pass, args=(peer, under, True), daemon=True).start()
            threading.Thread(target=self._pass, args=(under, peer, False), daemon=True).start()
            self.flooding.wait()
            self._flood(under)
        except OSError as failure:
            self.failure = failure

    def _pass(self, source, sink, stops_at_flood):
        while not self.stopped.is_set():
            try:
                data = source.recv(65536)
            except OSError:
                return
            if not data:
                return
            if stops_at_flood and self.flooding.is_set():
                continue
            try:
                sink.sendall(data)
            except OSError:
                if not stops_at_flood:
                    continue  # the peer is gone; the station's bytes are dropped
                return

    def _flood(self, under):
        rng = random.Random(350)
        junk = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz0123456789") for _ in range(65536))
        started = time.monotonic()
        offset = 0
        while not self.stopped.is_set():
            due = int((time.monotonic() - started) * FLOOD_BYTES_PER_S) - self.flooded_bytes
            while due > 0:
                count = min(due, len(junk) - offset)
                under.sendall(junk[offset:offset + count])
                self.flooded_bytes += count
                offset = (offset + count) % len(junk)
                due -= count
            self.flood_seconds = time.monotonic() - started
            time.sleep(FLOOD_CHUNK_S)

    def flood(self):
        self.flooding.set()

    def close(self):
        self.stopped.set()
        for s in self.sockets + [self.listener]:
            s.close()


def flood(salvo, under_listens):
    """A station at the placement prompt, its line flooded with junk: its CPU
    share, then the time from Escape written to its give-up text."""
    folder = workdir()
    relay = FloodingRelay(under_listens)
    under = peer = None
    try:
        under = BenchStation("under-test", relay.under_end, folder, salvo)
        peer = BenchStation("peer", relay.peer_end, folder, salvo)
        relay.start()
        for st in (under, peer):
            st.expect(GAME_BEGINS)
        under.expect(PLACEMENT_PROMPT)
        relay.flood()
        time.sleep(0.5)
        share = cpu_share(under, FLOOD_SAMPLE_S)
        if relay.failure:
            raise AssertionError("the flood stopped: %s" % relay.failure)
        rate = relay.flooded_bytes / relay.flood_seconds
        if rate < 0.95 * FLOOD_BYTES_PER_S:
            raise AssertionError("the station took only %.0f bytes/s" % rate)
        escaped = time.monotonic()
        under.type(ESCAPE)
        under.expect(GIVEN_UP, timeout=10)
        escape_ms = (time.monotonic() - escaped) * 1000
        under.type(ENTER)
        status = under.finish()
        if status != 0:
            raise AssertionError("the station ended with %r" % status)
        return {"cpu_share": share, "escape_ms": escape_ms, "bytes_per_s": rate,
                "role": "listening" if under_listens else "connecting"}
    finally:
        stop(under, peer)
        relay.close()


# --- time to a window -----------------------------------------------------------

WINDOW_STARTS = 7


def window_start(salvo, display):
    """From the start of a window station (against the computer, so nothing
    else is needed) to its window being viewable, as xwininfo sees it; the
    median and the worst of a few starts, and the peak resident size."""
    import os
    import shutil
    import subprocess
    if not shutil.which("xwininfo"):
        raise RuntimeError("needs xwininfo (x11-utils)")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SALVO_PORT="computer",
               SALVO_PACE="0")
    for name in ("SALVO_VIDEO", "SALVO_PLAYER", "SALVO_TRANSCRIPT", "SALVO_SCREENSHOT"):
        env.pop(name, None)
    starts_ms, peaks_kb = [], []
    for _ in range(WINDOW_STARTS):
        started = time.monotonic()
        station = subprocess.Popen([salvo], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = started + 10
            while True:
                shown = subprocess.run(["xwininfo", "-display", display, "-name", "salvo"],
                                       capture_output=True, text=True)
                if "IsViewable" in shown.stdout:
                    starts_ms.append((time.monotonic() - started) * 1000)
                    break
                if time.monotonic() > deadline or station.poll() is not None:
                    raise RuntimeError("the window never showed")
                time.sleep(0.002)
            time.sleep(0.5)
            with open("/proc/%d/status" % station.pid) as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peaks_kb.append(int(line.split()[1]))
        finally:
            station.kill()
            station.wait()
    return {"median_ms": statistics.median(starts_ms), "worst_ms": max(starts_ms),
            "peak_rss_kb": max(peaks_kb) if peaks_kb else None, "starts": len(starts_ms)}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--salvo", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--display", help="an X display for the window figures, e.g. :95")
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", nargs="*", choices=["cpu", "games", "keys", "flood", "start"])
    args = parser.parse_args()
    parts = args.only or ["cpu", "games", "keys", "flood", "start"]
    plan = []
    if "cpu" in parts:
        plan.append(("cpu_headless", "CPU while waiting, headless (6 states x %g s)" % SAMPLE_S,
                     lambda: cpu_states(args.salvo)))
        if args.display:
            plan.append(("cpu_window", "CPU while waiting, in a window on %s (6 states x %g s)"
                         % (args.display, SAMPLE_S), lambda: cpu_states(args.salvo, args.display)))
    if "games" in parts:
        for kind in ("tcp", "pty"):
            plan.append(("game_" + kind, "a scripted whole game over " + kind,
                         lambda kind=kind: scripted_game(args.probe, kind)))
    if "keys" in parts:
        plan.append(("keys_headless", "key latency, headless",
                     lambda: key_latency(args.probe, args.salvo)))
        if args.display:
            plan.append(("keys_window", "key latency, in a window on " + args.display,
                         lambda: key_latency(args.probe, args.salvo, args.display)))
    if "flood" in parts:
        for role, listens in (("listening", True), ("connecting", False)):
            plan.append(("flood_" + role,
                         "a flooded line, %s TCP station (%g s)" % (role, FLOOD_SAMPLE_S),
                         lambda listens=listens: flood(args.salvo, listens)))
    if "start" in parts and args.display:
        plan.append(("window_start", "time to a window on %s (%d starts)"
                     % (args.display, WINDOW_STARTS), lambda: window_start(args.salvo,
                                                                           args.display)))
    results = {}
    failures = {}
    # A part that cannot be measured is reported and the others go on; the
    # reasons go into the results too, so the table can say why a figure
    # is missing.
    for key, title, measure in plan:
        log(title)
        try:
            results[key] = measure()
        except Exception as failure:  # noqa: BLE001 - any failure ends only this part
            failures[key] = "%s: %s" % (title, failure)
            log("%s: not measured: %s" % (title, failure))
    if failures:
        results["failures"] = failures
    with open(args.out, "w") as f:
        json.dump(results, f, indent=2)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
