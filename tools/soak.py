#!/usr/bin/env python3
"""Whole games in a row between two headless stations, each one checked: a
finished game (one station won, the other lost), exit status 0, nothing on
standard error (a sanitizer build reports leaks and faults there), and the
open file descriptors of every station the same in every game and at both
ends of it. The cables take turns: a direct TCP connection, a pty pair made
by socat, and one faulty-cable process (no faults) that carries every third
game, whose own descriptors are counted between games.

    tools/soak.py [--games 100] [--binary build-faults-asan/salvo]
                  [--cables tcp,pty,faulty] [--report FILE]

For a leak check, give a build made with -DSALVO_SANITIZE=ON."""

import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "tests", "e2e")
CABLE_KINDS = ("tcp", "pty", "faulty")


class SoakResult:
    def __init__(self):
        self.games = []  # (number, cable kind, GameResult)
        self.failures = []
        self.cable_fds = []  # the faulty-cable's descriptors after each of its games

    def fd_table(self):
        """{(cable, station, point): set of counts seen}"""
        seen = {}
        for _, kind, result in self.games:
            for station, points in result.fds.items():
                for point, count in points.items():
                    seen.setdefault((kind, station, point), set()).add(count)
        return seen

    def report(self):
        durations = [r.duration_s for _, _, r in self.games]
        finished = sum(1 for _, _, r in self.games if r.finished())
        lines = ["games: %d, finished: %d, failed: %d" % (len(self.games), finished,
                                                          len(self.failures))]
        if durations:
            lines.append("game length: min %.1f s, mean %.1f s, max %.1f s"
                         % (min(durations), sum(durations) / len(durations), max(durations)))
        for (kind, station, point), counts in sorted(self.fd_table().items()):
            lines.append("open fds, %s cable, station %s at %s: %s"
                         % (kind, station, point, ", ".join(map(str, sorted(counts)))))
        if self.cable_fds:
            lines.append("open fds of faulty-cable between games: %s"
                         % ", ".join(map(str, sorted(set(self.cable_fds)))))
        lines += ["FAILED: " + failure for failure in self.failures]
        return "\n".join(lines)


def soak(games=100, cables=CABLE_KINDS, progress=None):
    """Plays `games` games in a row with the station binary in SALVO_BINARY."""
    sys.path.insert(0, E2E)
    import faulty_player
    import station

    result = SoakResult()
    faulty_folder = station.workdir()
    faulty = FaultyCableOnce(faulty_player, faulty_folder) if "faulty" in cables else None
    try:
        for number in range(1, games + 1):
            kind = cables[(number - 1) % len(cables)]
            folder = station.workdir()
            cable = None
            if kind == "faulty":
                ends = faulty.cable.ends
            else:
                cable = station.Cable(kind, folder)
                ends = cable.ends
            try:
                game = faulty_player.play(ends, folder, peek=True, chat=True,
                                          name="game %d" % number)
            finally:
                if cable:
                    cable.close()
            result.games.append((number, kind, game))
            problems = list(game.findings)
            if not game.finished():
                problems.append("not a finished game: " + game.outcome())
            if kind == "faulty":
                count = faulty.fds_after_session()
                result.cable_fds.append(count)
                if count != result.cable_fds[0]:
                    problems.append("faulty-cable fds went from %d to %d"
                                    % (result.cable_fds[0], count))
            problems += fd_growth(result, number, kind, game)
            for problem in problems:
                result.failures.append("game %d (%s cable, files in %s): %s"
                                       % (number, kind, folder, problem))
            if not problems:
                shutil.rmtree(folder, ignore_errors=True)
            if progress:
                progress("game %d/%d (%s): %s, %.1f s%s" % (
                    number, games, kind, game.outcome(), game.duration_s,
                    "" if not problems else " -- " + "; ".join(problems)))
    finally:
        if faulty:
            faulty.close()
    if faulty and not result.failures:
        shutil.rmtree(faulty_folder, ignore_errors=True)
    return result


def fd_growth(result, number, kind, game):
    """Descriptors of this game's stations against the first game on the
    same kind of cable, and at the end against the start of the game."""
    problems = []
    first = next(r for _, k, r in result.games if k == kind)
    for name, points in game.fds.items():
        if None in points.values() or set(points) != {"placing", "end"}:
            problems.append("station %s: descriptors not counted at both points: %s"
                            % (name, points))
            continue
        if points["end"] != points["placing"]:
            problems.append("station %s: %d fds while placing, %d at the end"
                            % (name, points["placing"], points["end"]))
        baseline = first.fds.get(name, {})
        for point, count in points.items():
            if baseline.get(point) is not None and count > baseline[point]:
                problems.append("station %s: %d fds at %s, %d in the first %s game"
                                % (name, count, point, baseline[point], kind))
    return problems


class FaultyCableOnce:
    """One faulty-cable for all the games it carries: each game is a session."""

    def __init__(self, faulty_player, folder):
        self.cable = faulty_player.FaultyCable(folder, name="soak-cable")
        self.sessions = 0

    def fds_after_session(self):
        self.sessions += 1
        self.cable.wait_for_log(r"^session %d closed" % self.sessions, timeout=30)
        return self.cable.open_fds()

    def close(self):
        self.cable.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--binary", default=os.environ.get("SALVO_BINARY"),
                        help="the salvo binary (default: $SALVO_BINARY)")
    parser.add_argument("--cables", default=",".join(CABLE_KINDS),
                        help="cable kinds taking turns, from: " + ", ".join(CABLE_KINDS))
    parser.add_argument("--report", help="also write the summary to this file")
    args = parser.parse_args()
    cables = tuple(args.cables.split(","))
    if not args.binary or not os.access(args.binary, os.X_OK):
        parser.error("no salvo binary: give --binary or set SALVO_BINARY")
    if not cables or any(kind not in CABLE_KINDS for kind in cables):
        parser.error("--cables takes a list from: " + ", ".join(CABLE_KINDS))
    if args.games < 1:
        parser.error("--games must be at least 1")
    # station.py reads the binary when it is first imported.
    os.environ["SALVO_BINARY"] = os.path.abspath(args.binary)
    os.environ.setdefault("ASAN_OPTIONS", "halt_on_error=1:abort_on_error=1:detect_leaks=1")
    os.environ.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    started = time.monotonic()
    result = soak(args.games, cables, progress=lambda line: print(line, flush=True))
    summary = result.report() + "\nwall time: %.0f s" % (time.monotonic() - started)
    print(summary)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(summary + "\n")
    return 1 if result.failures else 0


if __name__ == "__main__":
    sys.exit(main())
