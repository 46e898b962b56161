"""Scripted games over a cable that misbehaves (tools/faulty-cable).

Byte faults can put the two stations out of step in any way, so the player
here does not expect a fixed sequence: it reads the prompt each station
shows and answers it (places the next segment, fires the next shot, types a
chat line), and when nothing moves for a while it presses Escape. A run then
passes when every station ended in one of the game's own clear texts, left
with status 0 on Enter, and wrote nothing to its standard error (where the
sanitizers report); a game that one station won and the other lost must
also end with both stations knowing the same shots (their transcripts'
board lines agree)."""

import collections
import concurrent.futures
import dataclasses
import os
import re
import select
import shutil
import signal
import subprocess
import time

from station import ENTER, ESCAPE, FLEET, SALVO, Station, ship_cells, workdir

FAULTY_CABLE = os.environ.get("SALVO_FAULTY_CABLE") or os.path.join(
    os.path.dirname(os.path.abspath(SALVO)), "tools", "faulty-cable")

# The texts a game ends in; each waits for Enter.
END_TEXTS = [
    ("won", r"^status 10 300 O outro jogador já era\.\.\.você ganhou\.\.\.Prima ENTER$"),
    ("defeated", r"^status 10 350 JOGO TERMINADO\.\.\.prima ENTER$"),
    ("gave up", r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$"),
    ("partner gave up", r"^status 10 300 O outro jogador desistiu\.\.\.prima ENTER$"),
    ("link lost", r"^status 10 300 Ligação perdida com o outro computador\.\.\.prima ENTER$"),
]
LOST_LINK = dict(END_TEXTS)["link lost"]

# The prompts a game can stop at that Escape leads out of.
PROMPTS = [
    ("synchronising", r"^status 10 200 A SINCRONIZAR OS COMPUTADORES\.\.\."),
    ("placing", r"^status 50 300 POSICIONE O CANO <(\d+)> de 25\.$"),
    ("ready wait", r"^status 10 300 Aguardar pelo adversario concluir a colocação$"),
    ("blank", r"^status 10 300 $"),
    ("aiming", r"^status 10 300 ENVIAR TIRO (\d)$"),
    ("receiving", r"^status 10 300 A RECEBER o TIRO (\d)$"),
    ("peeking", r"^status 10 300 PEEK[A-J]$"),
    ("sending defeat", r"^status 10 300 you loose\.\.\.finidi$"),
]

SANITIZER_REPORT = re.compile(r"Sanitizer|runtime error:|==\d+==ERROR")

# Cell values as the boards store them (board/board.h).
WATER, HIT, MISS, SHIP, SPLASH, CURSOR = 1, 8, 9, 12, 14, 15
CELL_NAMES = {WATER: "water", HIT: "hit", MISS: "miss", SHIP: "ship", SPLASH: "splash",
              CURSOR: "cursor"}
BOARD_SIZE = 10

# What the shooter's target may hold for each cell of the other station's
# own board. A shot at water leaves a splash there and a miss here; a shot
# at a ship, a hit there and a ship here. A shot again at the same cell
# answers what the cell holds now (hit, splash), so those may stand here
# too. A cell never shot may still show a miss here when it lies beside a
# sunk ship, whose sides are marked as known water: board_disagreements
# allows that apart, as it depends on the neighbours.
AGREEING_TARGETS = {
    WATER: {WATER},
    SHIP: {WATER},
    HIT: {SHIP, HIT},
    SPLASH: {MISS, SPLASH},
}

# A salvo station paired with a design-only one: the first is made salvo
# whatever this script's own environment says, so the pair is what it reads.
SALVO_STATION_ENV = {"SALVO_PROTOCOL": "salvo"}
DESIGN_STATION_ENV = {"SALVO_PROTOCOL": "design"}

# flushKeyboard() runs right after an aiming prompt shows: keys typed in
# that instant would be thrown away.
AIM_PAUSE_S = 0.25
# Bounds for the ways out, generous for a sanitizer build on a busy machine.
ESCAPE_BOUND_S = 15
EXIT_BOUND_S = 15
# The three END frames a defeated station sends at most, with a margin.
END_BOUND_S = 20


def classify(line, table):
    for name, pattern in table:
        match = re.search(pattern, line)
        if match:
            return name, match
    return None, None


class FaultyCable:
    """One faulty-cable process between two stations."""

    def __init__(self, folder, kind="tcp", rate=0.0, max_delay_ms=60, seed=1,
                 stall_after_text=None, drop_byte=None, damage_after_text=None,
                 drop_after_text=None, log_texts=False, cut_after_bytes=None, cut_after_text=None,
                 cut_on_signal=False, name="cable"):
        if not os.access(FAULTY_CABLE, os.X_OK):
            raise AssertionError("no faulty-cable at %s (build the faulty-cable target, or set "
                                 "SALVO_FAULTY_CABLE)" % FAULTY_CABLE)
        self.log_path = os.path.join(folder, name + ".log")
        args = [FAULTY_CABLE, "--seed", str(seed), "--log", self.log_path]
        if kind == "tcp":
            args += ["--listen-a", "0", "--listen-b", "0"]
        else:
            args += ["--pty-a", os.path.join(folder, name + "-a"),
                     "--pty-b", os.path.join(folder, name + "-b")]
        if rate:
            # A byte goes wrong with probability `rate`, the four ways alike.
            share = "%.6f" % (rate / 4)
            args += ["--drop", share, "--corrupt", share, "--duplicate", share,
                     "--delay", "%s:%d" % (share, max_delay_ms)]
        if stall_after_text is not None:
            args += ["--stall-after-text", stall_after_text]
        if drop_byte is not None:
            args += ["--drop-byte", drop_byte]
        if damage_after_text is not None:
            args += ["--damage-after-text", damage_after_text]
        if drop_after_text is not None:
            args += ["--drop-after-text", drop_after_text]
        if log_texts:
            args.append("--log-texts")
        if cut_after_bytes is not None:
            args += ["--cut-after-bytes", str(cut_after_bytes)]
        if cut_after_text is not None:
            args += ["--cut-after-text", cut_after_text]
        if cut_on_signal:
            args.append("--cut-on-signal")
        self.stderr_path = os.path.join(folder, name + ".stderr")
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=stderr)
        self.ends = self._read_banner()

    def _read_banner(self, timeout=10):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        banner = self.process.stdout.readline().decode() if ready else ""
        words = dict(word.split("=", 1) for word in banner.split()[1:] if "=" in word)
        if banner.startswith("listening "):
            return ("tcp:" + words["a"], "tcp:" + words["b"])
        if banner.startswith("pty "):
            return (words["a"], words["b"])
        self.close()
        raise AssertionError("faulty-cable did not start: %r" % banner)

    def log_lines(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for_log(self, pattern, timeout=10):
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.log_lines():
                if regex.search(line):
                    return line
            time.sleep(0.01)
        raise AssertionError("faulty-cable: no log line %r; log tail:\n%s"
                             % (pattern, "\n".join(self.log_lines()[-10:])))

    def cut(self):
        """Cuts the line for good (SIGUSR1) and waits until it is cut."""
        cuts = sum(1 for line in self.log_lines() if line.startswith("cut "))
        self.process.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + 10
        while sum(1 for line in self.log_lines() if line.startswith("cut ")) <= cuts:
            if time.monotonic() > deadline:
                raise AssertionError("faulty-cable did not cut the line")
            time.sleep(0.01)

    def faults(self):
        counts = collections.Counter()
        for line in self.log_lines():
            words = line.split()
            if len(words) >= 3 and words[0] in ("a>b", "b>a") and words[2] != "text":
                counts[words[2]] += 1
        return counts

    def texts(self):
        """[(direction, offset, text)] of every text that crossed (with
        log_texts), in the order they crossed."""
        return [(way, offset, text) for _, way, offset, text in crossed_texts(self.log_lines())]

    def bytes_carried(self):
        for line in self.log_lines():
            if line.startswith("summary "):
                fields = dict(word.split("=", 1) for word in line.split()[1:])
                return int(fields["a>b"]) + int(fields["b>a"])
        return None

    def open_fds(self):
        return open_fds(self.process.pid)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()


def crossed_texts(log_lines):
    """[(line index, direction, offset, text)] of the texts in a cable log
    (kept with log_texts), in the order they crossed."""
    found = []
    for index, line in enumerate(log_lines):
        words = line.split(" ", 3)
        if len(words) == 4 and words[0] in ("a>b", "b>a") and words[2] == "text":
            found.append((index, words[0], int(words[1]), words[3]))
    return found


class TolerantPlayer:
    """Answers whatever prompt one station shows, from a script of moves."""

    def __init__(self, station, own_fleet, enemy_fleet, peek_turn=None, chat_text=None):
        self.station = station
        self.fleet = ship_cells(own_fleet)
        enemy = ship_cells(enemy_fleet)
        # The enemy's ships first; if the stations fell out of step and the
        # game goes on, the rest of the board after them.
        self.targets = enemy + [(x, y) for y in range(10) for x in range(10) if (x, y) not in enemy]
        self.peek_turn = peek_turn  # which of our shooting half-turns peeks
        self.chat_text = chat_text
        self.seen = 0
        self.status = ""
        self.status_at = 0.0
        self.acted = True
        self.end = None  # name of the end text once shown
        self.placed = 0
        self.shots = 0
        self.turns = 0
        self.peeked = False
        self.chatted = False
        self.escaped_at = None
        self.escaped_from = None
        self.stuck = False

    @property
    def name(self):
        return self.station.name

    def poll(self, now):
        """Takes in new transcript lines; True when there were any."""
        lines = self.station.lines()
        new = lines[self.seen:]
        self.seen = len(lines)
        for line in new:
            if not line.startswith("status "):
                continue
            kind, _ = classify(line, PROMPTS)
            previous, _ = classify(self.status, PROMPTS)
            if kind == "aiming" and line.endswith(" 0") and previous != "aiming":
                self.turns += 1
            self.status = line
            self.status_at = now
            self.acted = False
            end, _ = classify(line, END_TEXTS)
            if end and self.end is None:
                self.end = end
        return bool(new)

    def act(self, now):
        if self.end or self.acted or self.escaped_at is not None:
            return
        kind, match = classify(self.status, PROMPTS)
        station = self.station
        if kind == "placing":
            number = int(match.group(1))
            if number == self.placed + 1 and number <= len(self.fleet):
                station.type(station.move("own", self.fleet[number - 1]) + ENTER)
                self.placed = number
        elif kind == "aiming":
            if now - self.status_at < AIM_PAUSE_S:
                return
            shot = int(match.group(1))
            if shot == 2 and self.turns == self.peek_turn and not self.peeked:
                station.type(b"*")
                self.peeked = True
            else:
                cell = self.targets[self.shots % len(self.targets)]
                station.type(station.move("target", cell) + ENTER)
                self.shots += 1
        elif kind == "receiving":
            if self.chat_text and not self.chatted and match.group(1) == "1":
                station.type(b"d" + self.chat_text + ENTER)
                self.chatted = True
        self.acted = True

    def escape(self, now):
        self.escaped_at = now
        self.escaped_from = self.status
        self.station.type(ESCAPE)


@dataclasses.dataclass
class StationResult:
    name: str
    end: str = None  # the end text's name
    how: str = ""  # "by itself" or "after Escape"
    exit_status: int = None
    findings: list = dataclasses.field(default_factory=list)


@dataclasses.dataclass
class GameResult:
    name: str
    stations: list
    findings: list
    duration_s: float
    faults: collections.Counter = dataclasses.field(default_factory=collections.Counter)
    bytes_carried: int = None
    fds: dict = dataclasses.field(default_factory=dict)  # station name -> {point: count}
    folder: str = ""
    stall: str = None  # where the stations stood when nothing moved any more
    boards_agree: bool = None  # for a finished game: both know the same shots
    transcripts: dict = dataclasses.field(default_factory=dict)  # station name -> lines
    cable_log: list = dataclasses.field(default_factory=list)
    # The longest time in which neither station's transcript changed while
    # both still played: how close a finished game came to the stall limit.
    longest_quiet_s: float = 0.0

    def outcome(self):
        return " / ".join((s.end or "no end") + (" (Escape)" if s.how == "after Escape" else "")
                          for s in self.stations)

    def finished(self):
        return sorted(s.end for s in self.stations) == ["defeated", "won"]


def open_fds(pid):
    try:
        return len(os.listdir("/proc/%d/fd" % pid))
    except FileNotFoundError:
        return None


def play(ends, folder, peek=True, chat=True, deadline_s=180, stall_s=12, partner_stall_s=5,
         on_both_ended=None, name="game", envs=(None, None)):
    """One scripted game between two new stations on `ends`, to its end.
    `on_both_ended(stations)` runs once both show an end text, before Enter;
    `envs` are settings added to each station's environment."""
    started = time.monotonic()
    stations = [Station(n, end, folder, extra_env=env)
                for n, end, env in zip(("one", "two"), ends, envs)]
    players = [
        TolerantPlayer(stations[0], FLEET, list(reversed(FLEET)),
                       peek_turn=2 if peek else None, chat_text=b"ola de um" if chat else None),
        TolerantPlayer(stations[1], list(reversed(FLEET)), FLEET,
                       peek_turn=3 if peek else None, chat_text=b"ola de dois" if chat else None),
    ]
    results = {p.name: StationResult(p.name) for p in players}
    fds = {p.name: {} for p in players}
    try:
        stall, longest_quiet_s = _drive(players, results, fds, started, deadline_s, stall_s,
                                        partner_stall_s)
        if on_both_ended and all(p.end for p in players):
            on_both_ended(stations)
        _leave(players, results)
    finally:
        for station in stations:
            station.kill()
    findings = ["%s: %s" % (r.name, f) for r in results.values() for f in r.findings]
    result = GameResult(name, list(results.values()), findings, time.monotonic() - started,
                        fds=fds, stall=stall, transcripts={s.name: s.lines() for s in stations},
                        longest_quiet_s=longest_quiet_s)
    if result.finished():
        disagreements = compare_boards(stations)
        result.boards_agree = not disagreements
        result.findings += disagreements
    return result


def read_boards(lines):
    """{"own": cells, "target": cells} from a transcript's board lines, each
    board a list of 100 values in storage order (cell (x, y) at x * 10 + y)."""
    boards = {}
    for line in lines:
        words = line.split(" ")
        if len(words) == 3 and words[0] == "board":
            digits = words[2]
            if len(digits) == BOARD_SIZE * BOARD_SIZE and all(c in "0123456789abcdef"
                                                             for c in digits):
                boards[words[1]] = [int(c, 16) for c in digits]
    return boards


def sunk_surroundings(own):
    """The cells beside (at the sides of) a ship of `own` that is hit in
    every segment: those the shooter marks as known water when it hears the
    ship sank. A corner may hold another ship, so it stays unmarked."""
    afloat = {SHIP, HIT}
    seen = set()
    around = set()
    for start in range(BOARD_SIZE * BOARD_SIZE):
        if start in seen or own[start] not in afloat:
            continue
        ship, stack = [], [start]
        seen.add(start)
        while stack:
            cell = stack.pop()
            ship.append(cell)
            x, y = divmod(cell, BOARD_SIZE)
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                n = nx * BOARD_SIZE + ny
                if 0 <= nx < BOARD_SIZE and 0 <= ny < BOARD_SIZE and n not in seen \
                        and own[n] in afloat:
                    seen.add(n)
                    stack.append(n)
        if all(own[cell] == HIT for cell in ship):
            for cell in ship:
                x, y = divmod(cell, BOARD_SIZE)
                around.update(nx * BOARD_SIZE + ny
                              for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))
                              if 0 <= nx < BOARD_SIZE and 0 <= ny < BOARD_SIZE)
    return around


def board_disagreements(own, target):
    """[(x, y, own value, target value)] where the shooter's `target` does
    not agree with the other station's `own` board. A cursor stands in the
    cells only while a key is awaited, over a cell whose value is then not
    known (a game can end in that wait): such a cell is left out, though an
    answer damaged into the cursor's value is left out with it."""
    around = sunk_surroundings(own)
    found = []
    for cell, (own_cell, target_cell) in enumerate(zip(own, target)):
        if CURSOR in (own_cell, target_cell):
            continue
        allowed = set(AGREEING_TARGETS.get(own_cell, ()))
        if own_cell in (WATER, SHIP) and cell in around:
            allowed.add(MISS)
        if target_cell not in allowed:
            found.append(divmod(cell, BOARD_SIZE) + (own_cell, target_cell))
    return found


def cell_name(value):
    return CELL_NAMES.get(value, "0x%x" % value)


def compare_boards(stations):
    """Findings for a finished game whose stations' final boards disagree,
    each way: one's target against two's own, two's target against one's."""
    boards = {s.name: read_boards(s.lines()) for s in stations}
    findings = []
    one, two = stations
    for shooter, other in ((one, two), (two, one)):
        own, target = boards[other.name].get("own"), boards[shooter.name].get("target")
        if own is None or target is None:
            findings.append("boards: no final board lines in the transcripts of %s and %s"
                            % (shooter.name, other.name))
            continue
        found = board_disagreements(own, target)
        if found:
            cells = ", ".join("(%d,%d) own %s target %s" % (x, y, cell_name(o), cell_name(t))
                              for x, y, o, t in found[:8])
            findings.append("boards disagree, %s's target against %s's own, %d cells: %s%s"
                            % (shooter.name, other.name, len(found), cells,
                               " ..." if len(found) > 8 else ""))
    return findings


def describe(status):
    """A prompt in a few words: its kind and any number in it."""
    kind, match = classify(status, PROMPTS) if status else (None, None)
    if kind is None:
        kind, match = classify(status, END_TEXTS) if status else (None, None)
    if kind is None:
        return repr(status)
    return kind + (" " + match.group(1) if match.groups() else "")


def _drive(players, results, fds, started, deadline_s, stall_s, partner_stall_s):
    """Plays until both stations show an end text or are found stuck;
    returns where they stood when the first Escape was needed, and the
    longest quiet while both still played."""
    stall = None
    last_progress = time.monotonic()
    longest_quiet = 0.0
    while True:
        now = time.monotonic()
        playing = not any(p.end or p.escaped_at is not None for p in players)
        if any([p.poll(now) for p in players]):
            if playing:
                longest_quiet = max(longest_quiet, now - last_progress)
            last_progress = now
        for p in players:
            if "placing" not in fds[p.name] and p.status.startswith("status 50 300 POSICIONE"):
                fds[p.name]["placing"] = open_fds(p.station.process.pid)
            if p.end and "end" not in fds[p.name]:
                fds[p.name]["end"] = open_fds(p.station.process.pid)
            p.act(now)
        if all(p.end or p.stuck for p in players):
            return stall, longest_quiet
        for p in players:
            status = p.station.process.poll()
            if status is not None and not p.end:
                results[p.name].findings.append("exited by itself with status %s at %r"
                                                % (status, p.status))
                p.stuck = True
            if p.escaped_at is not None and not p.end and not p.stuck \
                    and now - p.escaped_at > ESCAPE_BOUND_S:
                results[p.name].findings.append("Escape at %r led nowhere" % p.escaped_from)
                p.stuck = True
        quiet_s = partner_stall_s if any(p.end for p in players) else stall_s
        # A defeated station sends END until it is acknowledged, three
        # frames of about 5 s each: an '&' lost there is not a stall yet.
        if any(classify(p.status, PROMPTS)[0] == "sending defeat" for p in players):
            quiet_s = max(quiet_s, END_BOUND_S)
        if now - last_progress > quiet_s or now - started > deadline_s:
            if stall is None:
                stall = " / ".join(describe(p.status) for p in players)
                longest_quiet = max(longest_quiet, now - last_progress)
            # One at a time, so that the other can hear that this one left.
            for p in players:
                if not p.end and not p.stuck and p.escaped_at is None:
                    kind, _ = classify(p.status, PROMPTS)
                    if kind is None:
                        results[p.name].findings.append("unclear screen: %r" % p.status)
                    p.escape(now)
                    results[p.name].how = "after Escape"
                    break
            last_progress = now
        time.sleep(0.01)


def _leave(players, results):
    for p in players:
        if p.end:
            results[p.name].end = p.end
            results[p.name].how = results[p.name].how or "by itself"
            p.station.type(ENTER)
    for p in players:
        result = results[p.name]
        process = p.station.process
        if not p.end:
            continue
        try:
            result.exit_status = process.wait(timeout=EXIT_BOUND_S)
        except subprocess.TimeoutExpired:
            result.findings.append("Enter at %r did not end it" % p.status)
            continue
        if result.exit_status != 0:
            result.findings.append("exit status %s after %r" % (result.exit_status, p.status))
        lines = p.station.lines()
        if not lines or lines[-1] != "exit 0":
            result.findings.append("transcript does not end in 'exit 0': %r" % lines[-1:])
    for p in players:
        p.station.kill()  # closes its standard error file
        with open(p.station.stderr.name, "rb") as f:
            text = f.read().decode(errors="replace")
        if SANITIZER_REPORT.search(text):
            results[p.name].findings.append("sanitizer report:\n" + text[:4000])
        elif text.strip():
            results[p.name].findings.append("standard error: " + text.strip()[:500])


@dataclasses.dataclass
class FaultRun:
    name: str
    rate: float
    seed: int
    kind: str = "tcp"
    peek: bool = False
    max_delay_ms: int = 60  # a held-back byte waits 1..this long
    design_station: bool = False  # the second station speaks only the plain protocol
    cable: dict = dataclasses.field(default_factory=dict)  # more FaultyCable options
    envs: tuple = None  # settings added to each station's environment, if not design_station's


def run_faulty_game(run, deadline_s=180, keep=False):
    """One game of `run`; its files are kept if something was wrong (or `keep`)."""
    folder = workdir()
    cable = FaultyCable(folder, kind=run.kind, rate=run.rate, seed=run.seed,
                        max_delay_ms=run.max_delay_ms, **run.cable)
    try:
        envs = run.envs or ((SALVO_STATION_ENV, DESIGN_STATION_ENV) if run.design_station
                            else (None, None))
        result = play(cable.ends, folder, peek=run.peek, deadline_s=deadline_s, name=run.name,
                      envs=envs)
    finally:
        cable.close()
    result.faults = cable.faults()
    result.bytes_carried = cable.bytes_carried()
    result.cable_log = cable.log_lines()
    if cable.process.returncode != 0:
        result.findings.append("faulty-cable: exit status %s" % cable.process.returncode)
    result.folder = folder
    if not result.findings and not keep:
        shutil.rmtree(folder, ignore_errors=True)
    return result


def run_faulty_games(runs, parallel=4, deadline_s=180, keep=False):
    with concurrent.futures.ThreadPoolExecutor(max_workers=parallel) as pool:
        return list(pool.map(lambda run: run_faulty_game(run, deadline_s, keep), runs))


FAULT_KINDS = ("drop", "corrupt", "duplicate", "delay")


def table(results):
    """The runs as a Markdown table, with totals by rate."""
    rows = ["| run | bytes | drop | corrupt | duplicate | delay | outcome | boards | longest quiet "
            "| findings |",
            "|---|---:|---:|---:|---:|---:|---|---|---:|---:|"]
    for r in results:
        boards = {None: "", True: "agree", False: "disagree"}[r.boards_agree]
        rows.append("| %s | %s | %s | %s | %s | %.1f s | %s |" % (
            r.name, r.bytes_carried if r.bytes_carried is not None else "?",
            " | ".join(str(r.faults.get(kind, 0)) for kind in FAULT_KINDS),
            r.outcome(), boards, r.longest_quiet_s, len(r.findings)))
    return "\n".join(rows)


def summary(results_by_rate):
    """Totals for each rate: outcomes, faults by kind, where games stalled."""
    rows = ["| byte faults | games | bytes | drop | corrupt | duplicate | delay | finished "
            "| boards agree | left by Escape | other ends | failed | longest quiet, finished |",
            "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    stalls = collections.Counter()
    for rate, results in results_by_rate:
        faults = collections.Counter()
        for r in results:
            faults.update(r.faults)
            if r.stall:
                stalls[(rate, r.stall)] += 1
        finished = sum(1 for r in results if r.finished())
        escaped = sum(1 for r in results if not r.finished() and r.stall)
        agree = sum(1 for r in results if r.boards_agree)
        quiet = max((r.longest_quiet_s for r in results if r.finished()), default=0.0)
        rows.append("| %g%% | %d | %d | %s | %d | %d | %d | %d | %d | %.1f s |" % (
            rate * 100, len(results), sum(r.bytes_carried or 0 for r in results),
            " | ".join(str(faults.get(kind, 0)) for kind in FAULT_KINDS),
            finished, agree, escaped, len(results) - finished - escaped,
            sum(1 for r in results if r.findings), quiet))
    rows += ["", "| byte faults | stations when nothing moved (one / two) | games |",
             "|---|---|---:|"]
    for (rate, stall), count in sorted(stalls.items(), key=lambda item: (-item[0][0], -item[1])):
        rows.append("| %g%% | %s | %d |" % (rate * 100, stall, count))
    return "\n".join(rows)


def main():
    import argparse
    parser = argparse.ArgumentParser(description="Scripted games over faulty-cable at given "
                                     "byte fault rates, with a table of the outcomes.")
    parser.add_argument("--games", type=int, default=40, help="games at each rate")
    parser.add_argument("--rates", default="0.01,0.001", help="byte fault rates, comma-separated")
    parser.add_argument("--parallel", type=int, default=8)
    parser.add_argument("--first-seed", type=int, default=1000)
    parser.add_argument("--max-delay-ms", type=int, default=60,
                        help="longest hold-up of a delayed byte (a receive gives up after 20 ms)")
    parser.add_argument("--report", help="also write the tables to this file")
    parser.add_argument("--keep", action="store_true", help="keep every game's files")
    parser.add_argument("--log-texts", action="store_true",
                        help="the cable logs every text that crosses, as it arrives")
    parser.add_argument("--design-station", action="store_true",
                        help="the second station of each game speaks only the plain protocol "
                        "(SALVO_PROTOCOL=design)")
    args = parser.parse_args()
    results_by_rate = []
    for index, rate in enumerate(float(text) for text in args.rates.split(",")):
        seeds = range(args.first_seed + 1000 * index, args.first_seed + 1000 * index + args.games)
        # Every other game peeks; every fourth goes over pty pairs.
        runs = [FaultRun("%g%% seed %d" % (rate * 100, seed), rate, seed,
                         kind="pty" if n % 4 == 3 else "tcp", peek=n % 2 == 0,
                         max_delay_ms=args.max_delay_ms, design_station=args.design_station,
                         cable={"log_texts": True} if args.log_texts else {})
                for n, seed in enumerate(seeds)]
        results_by_rate.append((rate, run_faulty_games(runs, parallel=args.parallel,
                                                       keep=args.keep)))
    if args.design_station:
        mode = "stations: one salvo, two design (SALVO_PROTOCOL=design)"
    else:
        given = os.environ.get("SALVO_PROTOCOL") or "salvo"
        mode = "stations: one %s, two %s (--design-station not given)" % (given, given)
    text = mode + "\n\n" + summary(results_by_rate) + "\n\n" + "\n\n".join(
        table(results) for _, results in results_by_rate)
    findings = ["%s (%s): %s" % (r.name, r.folder, f)
                for _, results in results_by_rate for r in results for f in r.findings]
    text += "\n" + "\n".join(["", "findings: %d" % len(findings)] + findings)
    print(text)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(text + "\n")
    return 1 if findings else 0


if __name__ == "__main__":
    import sys
    sys.exit(main())
