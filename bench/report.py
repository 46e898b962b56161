#!/usr/bin/env python3
"""Prints the performance table: every figure with its target, from the
in-process benchmarks' JSON (Google Benchmark) and the whole-process
measurements' JSON. Optionally writes the same table as Markdown."""

import argparse
import json
import os
import platform
import subprocess
import sys

REFRESH_HZ = 60  # what SDL assumes when a display gives no rate; Xvfb gives none
BAUD_SHOT_MS = 16 * 10 / 38400 * 1000  # the shot's 16 bytes at 38,400 baud, 8N1


def load(path):
    if path and os.path.exists(path):
        with open(path) as f:
            return json.load(f)
    return None


def machine():
    model = platform.processor() or "?"
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("Model name:"):
                model = line.split(":", 1)[1].strip()
    except OSError:
        pass
    load1 = os.getloadavg()[0]
    return "%d CPUs (%s), %s, load average %.1f" % (os.cpu_count(), model, platform.platform(),
                                                    load1)


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def add(self, figure, measured, target, verdict):
        self.rows.append((figure, measured, target, verdict))

    def check(self, figure, value, limit, text, target, lower_is_better=True):
        if value is None:
            self.add(figure, "not measured", target, "n/a")
            return
        ok = value <= limit if lower_is_better else value >= limit
        self.add(figure, text, target, "ok" if ok else "over")

    def text(self):
        head = ("figure", "measured", "target", "ok/over")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(4)]
        line = "  ".join("%-*s" % (w, h) for w, h in zip(widths, head))
        out = [line, "-" * len(line)]
        for row in self.rows:
            out.append("  ".join("%-*s" % (w, c) for w, c in zip(widths, row)))
        return "\n".join(out)

    def markdown(self):
        out = ["| figure | measured | target | ok/over |", "|---|---|---|---|"]
        for row in self.rows:
            out.append("| " + " | ".join(str(c) for c in row) + " |")
        return "\n".join(out)


def benchmark(inprocess, name):
    for entry in (inprocess or {}).get("benchmarks", []):
        if entry["name"].startswith(name):
            return entry
    return None


def percent(share):
    return "%.1f%% of a core" % (100 * share)


def add_cpu(table, whole, kind):
    result = (whole or {}).get("cpu_" + kind)
    states = ["synchronising alone", "placement prompt", "READY wait", "receiving half-turn",
              "chat line", "final wait for Enter"]
    frame_rate = ((whole or {}).get("keys_window") or {}).get("sync_paints_per_s")
    for state in states:
        share = result["shares"].get(state) if result else None
        figure = "CPU while waiting, %s: %s" % (kind, state)
        if kind == "window" and state == "synchronising alone":
            rate = " at %.0f pictures/s" % frame_rate if frame_rate else ""
            table.check(figure + " (starfield)", share, 0.015,
                        share is not None and percent(share) + rate, "<= 1.5% at the frame rate")
        else:
            table.check(figure, share, 0.01, share is not None and percent(share), "<= 1%")


def add_game(table, whole, kind, label):
    game = (whole or {}).get("game_" + kind)
    if not game:
        table.add("protocol overhead, " + label, "not measured", "<= 10% above floor", "n/a")
        return
    text = "%.2f s against a floor of %.2f s: %+.1f%%" % (game["wall_s"], game["floor_s"],
                                                         100 * game["overhead"])
    table.check("protocol overhead, whole game, " + label, game["overhead"], 0.10, text,
                "<= 10% above floor")


def add_shot(table, whole, kind, label):
    game = (whole or {}).get("game_" + kind)
    rtt = game and game.get("water_shot_rtt")
    if not rtt:
        table.add("shot round trip, " + label, "not measured", "median < 1 ms", "n/a")
        return
    text = "median %.2f ms (p90 %.2f, max %.2f, %d shots)" % (rtt["median_ms"], rtt["p90_ms"],
                                                             rtt["max_ms"], rtt["count"])
    table.check("shot round trip, " + label, rtt["median_ms"], 1.0, text,
                "median < 1 ms (%.1f ms at 38,400 baud)" % BAUD_SHOT_MS)


def add_keys(table, whole, kind):
    keys = (whole or {}).get("keys_" + kind)
    refresh_ms = 1000 / REFRESH_HZ
    for what, label in (("cursor", "cursor move"), ("chat", "chat character")):
        figure = "key latency, %s: %s" % (kind, label)
        target = "median < 5 ms, max <= %.1f ms" % refresh_ms
        stats = keys and keys.get(what)
        if not stats or "median_ms" not in stats:
            table.add(figure, "not measured", target, "n/a")
            continue
        text = "median %.2f ms, max %.2f ms (%d keys%s)" % (
            stats["median_ms"], stats["max_ms"], stats["count"],
            ", %d without a change" % stats["missed"] if stats["missed"] else "")
        ok = stats["median_ms"] < 5 and stats["max_ms"] <= refresh_ms and not stats["missed"]
        table.add(figure, text, target, "ok" if ok else "over")


def add_flood(table, whole):
    target = "<= 10% of a core, Escape <= 100 ms"
    for role in ("listening", "connecting"):
        flood = (whole or {}).get("flood_" + role)
        figure = "line flooded with junk, %s TCP station at a prompt" % role
        if not flood:
            table.add(figure, "not measured", target, "n/a")
            continue
        text = "%s at %.0f KB/s, Escape %.1f ms" % (percent(flood["cpu_share"]),
                                                   flood["bytes_per_s"] / 1000,
                                                   flood["escape_ms"])
        ok = flood["cpu_share"] <= 0.10 and flood["escape_ms"] <= 100
        table.add(figure, text, target, "ok" if ok else "over")


def add_heap(table, inprocess, whole):
    heap = benchmark(inprocess, "BM_WholeGameHeap")
    if heap and "allocations_per_game" in heap:
        won = int(heap.get("games_won", 0))
        games = int(heap.get("games", 0))
        text = "%d allocations per game (most %d; %d of %d games played out)" % (
            heap["allocations_per_game"], heap["allocations_most"], won, games)
        verdict = "ok" if heap["allocations_most"] == 0 and won == games else "over"
        table.add("heap after start-up, whole game on the fakes", text, "0", verdict)
    else:
        table.add("heap after start-up, whole game on the fakes", "not measured", "0", "n/a")
    game = (whole or {}).get("game_tcp")
    counts = game and game.get("heap_allocations")
    if counts and None not in counts:
        table.check("heap after start-up, two real stations (TCP game)", max(counts), 0,
                    "%s allocations (each station)" % " and ".join(str(c) for c in counts), "0")


def add_repaint(table, inprocess):
    headless = benchmark(inprocess, "BM_RepaintHeadless")
    if headless and headless.get("error_occurred") is not True:
        ms = headless["real_time"] / 1000 if headless["time_unit"] == "us" else None
        table.check("repaint cost, headless (draw and present)", ms, 1.0, "%.3f ms" % ms, "< 1 ms")
    else:
        table.add("repaint cost, headless", "not measured", "< 1 ms", "n/a")
    window = benchmark(inprocess, "BM_RepaintWindow")
    if window and not window.get("error_occurred") and "window_thread_us" in window:
        ms = window["real_time"] / 1000
        ours = (window["game_thread_us"] + window["window_convert_us"]) / 1000
        text = "%.2f ms (salvo's own work %.2f, SDL and the display %.2f)" % (ms, ours, ms - ours)
        table.check("repaint cost, window (draw, hand over, paint)", ms, 1.0, text, "< 1 ms")
        game = "Window repaint: game thread %.2f ms (drawing %.2f, hand-over %.2f); " % (
            window["game_thread_us"] / 1000,
            (window["game_thread_us"] - window["game_hand_over_us"]) / 1000,
            window["game_hand_over_us"] / 1000)
        path = window.get("label", "?").replace("renderer ", "")
        if path == "window surface":
            # No renderer: the changed parts are painted into the window's
            # own pixels and sent to the display server.
            table.notes.append(game + (
                "window thread %.2f ms (painting the changed parts %.2f, sending them to the "
                "display %.2f); painted without a renderer, into the window's pixels." % (
                    window["window_thread_us"] / 1000, window["window_convert_us"] / 1000,
                    window["window_show_us"] / 1000)))
        else:
            table.notes.append(game + (
                "window thread %.2f ms (lock %.2f, colour conversion %.2f, texture upload %.2f, "
                "draw %.2f, present %.2f); SDL renderer \"%s\"." % (
                    window["window_thread_us"] / 1000, window["window_lock_us"] / 1000,
                    window["window_convert_us"] / 1000, window["window_upload_us"] / 1000,
                    window["window_draw_us"] / 1000, window["window_show_us"] / 1000, path)))
    else:
        reason = window.get("error_message", "not measured") if window else "not measured"
        table.add("repaint cost, window", reason, "< 1 ms", "n/a")


def add_memory(table, inprocess, whole):
    for kind in ("headless", "window"):
        cpu = (whole or {}).get("cpu_" + kind)
        peak = cpu and cpu.get("peak_rss_kb")
        if kind == "window":
            table.add("memory, peak resident size, window station",
                      "%.1f MB" % (peak / 1024) if peak else "not measured", "<= 30 MB",
                      ("ok" if peak / 1024 <= 30 else "over") if peak else "n/a")
        else:
            table.add("memory, peak resident size, %s station" % kind,
                      "%.1f MB" % (peak / 1024) if peak else "not measured", "stated",
                      "stated" if peak else "n/a")
    start = (whole or {}).get("window_start")
    if start:
        table.add("window shown after the start, against the computer",
                  "median %.0f ms, worst %.0f ms (%d starts)" % (
                      start["median_ms"], start["worst_ms"], start["starts"]),
                  "<= 100 ms", "ok" if start["median_ms"] <= 100 else "over")
    else:
        table.add("window shown after the start", "not measured", "<= 100 ms", "n/a")
    heap = benchmark(inprocess, "BM_WholeGameHeap")
    if heap and "heap_growth_bytes" in heap:
        text = "heap %+d bytes, resident %+d kB over games 2-%d (first game's warm-up %+d kB)" % (
            heap["heap_growth_bytes"], heap["rss_growth_kb"], heap["games"],
            heap["rss_first_game_warmup_kb"])
        ok = heap["heap_growth_bytes"] <= 0 and heap["rss_growth_kb"] <= 0
        table.add("memory, growth over %d games in a row" % heap["games"], text, "no growth",
                  "ok" if ok else "over")
    else:
        table.add("memory, growth over 20 games in a row", "not measured", "no growth", "n/a")


def add_player(table, player):
    """The computer player's rows, as its benchmark judged them."""
    if not player:
        table.add("computer player, shots and time per shot", "not measured",
                  "see bench/player_bench.cpp", "n/a")
        return
    for figure, measured, target, verdict in player["rows"]:
        table.add(figure, measured, target, verdict)
    table.notes.append("Computer player: %d seeded fleets of each kind, the same for every shooter."
                       % player["fleets"])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--inprocess")
    parser.add_argument("--whole")
    parser.add_argument("--player")
    parser.add_argument("--markdown")
    args = parser.parse_args()
    inprocess = load(args.inprocess)
    whole = load(args.whole)
    player = load(args.player)

    table = Table()
    add_cpu(table, whole, "headless")
    add_cpu(table, whole, "window")
    add_game(table, whole, "tcp", "loopback TCP")
    add_game(table, whole, "pty", "pty pair")
    add_shot(table, whole, "tcp", "loopback TCP")
    add_shot(table, whole, "pty", "pty pair")
    add_flood(table, whole)
    add_heap(table, inprocess, whole)
    add_keys(table, whole, "headless")
    add_keys(table, whole, "window")
    add_repaint(table, inprocess)
    add_memory(table, inprocess, whole)
    add_player(table, player)

    print("Machine: " + machine())
    print()
    print(table.text())
    over = [row[0] for row in table.rows if row[3] == "over"]
    missing = [row[0] for row in table.rows if row[3] == "n/a"]
    print()
    print("%d figures: %d at target, %d over, %d not measured" % (
        len(table.rows), sum(1 for r in table.rows if r[3] in ("ok", "stated")), len(over),
        len(missing)))
    game = (whole or {}).get("game_tcp")
    if game:
        parts = ", ".join("%s %.2f s" % (k.replace("_s", "").replace("_", " "), v)
                          for k, v in game["floor_parts"].items())
        table.notes.append(
            "Floor of the TCP game: %s. The game put %d bytes on the line in %d writes "
            "(%.2f s at 38,400 baud; loopback TCP and the pty pair add nothing for them)."
            % (parts, game["line_bytes"], game["line_writes"], game["serial_line_s"]))
    for note in table.notes:
        print(note)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("Machine: " + machine() + "\n\n" + table.markdown() + "\n\n")
            f.write("\n".join(table.notes) + "\n")
    reasons = failures(args.whole, whole)
    if reasons:
        print()
        print("Could not be measured (the command fails):")
        for reason in reasons:
            print("  " + reason)
    return 1 if reasons else 0


def failures(path, whole):
    """Why whole-process figures are missing: the parts that failed, each
    with the first line of its reason (its details were logged as it ran).
    A figure left out on purpose (no display for the window) is not one."""
    if whole is None:
        return ["the whole-process results %s could not be read" % path] if path else []
    return [reason.split("; transcript tail:")[0].splitlines()[0]
            for reason in whole.get("failures", {}).values()]


if __name__ == "__main__":
    sys.exit(main())
