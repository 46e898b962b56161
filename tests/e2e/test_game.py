"""Whole games between two headless stations, played to the end."""

import unittest

from station import (ENTER, FLEET, Cable, Station, read_png_indices, ship_cells, workdir)

# The defender hides this fleet: FLEET upside down.
DEFENDER_FLEET = list(reversed(FLEET))
# Water on the attacker's board, where the defender's shots fall.
ATTACKER_WATER = [(x, y) for y in (7, 8, 9) for x in range(10)]


def pixel_of_cell(rows, origin_x, x, y):
    return rows[20 + 25 * y + 12][origin_x + 25 * x + 12]


class WholeGame(unittest.TestCase):
    def play(self, kind, attacker_first_index):
        folder = workdir()
        cable = Cable(kind, folder)
        self.addCleanup(cable.close)
        # The design look: this game spends shots on cells already known
        # (water beside a sunk ship, a cell shot twice), which the salvo look
        # refuses, and reads the design's pixels.
        stations = [Station(name, end, folder, extra_env={"SALVO_LOOK": "design"})
                    for name, end in zip(("one", "two"), cable.ends)]
        for station in stations:
            self.addCleanup(station.kill)
        attacker = stations[attacker_first_index]
        defender = stations[1 - attacker_first_index]
        for station in stations:
            station.expect(r"^log 3 <CPU> LET THE GAME BEGIN$")

        # The attacker finishes placing first and waits for the defender.
        attacker.place_fleet(FLEET)
        attacker.expect(r"^status 10 300 Aguardar pelo adversario concluir a colocação$")
        defender.eventually_has(r"^log 15 <CPU> O outro jogador está preparado!!!$")

        # The defender first puts its 25th segment where it joins two ships:
        # the fleet is refused and that segment taken back.
        cells = ship_cells(DEFENDER_FLEET)
        for number, cell in enumerate(cells[:24], start=1):
            defender.expect(r"^status 50 300 POSICIONE O CANO <%d> de 25\.$" % number)
            defender.type(defender.move("own", cell) + ENTER)
        defender.expect(r"^status 50 300 POSICIONE O CANO <25> de 25\.$")
        defender.type(defender.move("own", (5, 9)) + ENTER)
        defender.expect(r"^status 10 300 BATOTA\.\.\.jogo invalido\.\.\.reposicione\.$")
        defender.type(b"x", pause=0.1)
        defender.expect(r"^tone 1000 20$")  # the falling sweep's last tone
        defender.expect(r"^status 50 300 POSICIONE O CANO <25> de 25\.$")
        defender.type(defender.move("own", cells[24]) + ENTER)

        defender.expect(r"^status 10 300 $")
        defender.expect(r"^status 10 300 A RECEBER o TIRO 0$")
        attacker.expect(r"^log 15 <CPU> O outro jogador está preparado!!!$")
        attacker.expect(r"^status 10 300 $")
        self.assertEqual(defender.lines().count("log 15 <CPU> O outro jogador está preparado!!!"), 1)
        self.assertFalse(defender.has("Aguardar pelo adversario"))

        targets = ship_cells(DEFENDER_FLEET)
        lone = (0, 3)
        targets.remove(lone)

        hit = r"^log 4 <CPU> Acertou num barco de \d canos\.$"
        sunk = r"^log 12 <CPU> Afundou um barco de \d canos\.$"

        # Turn 1: a sinking, a miss, the peek, and the same cell again.
        attacker.chat(r"^status 10 300 ENVIAR TIRO 0$", b"ola do atacante")
        defender.expect(r"^log 10 <other> ola do atacante$")
        attacker.shoot(lone, 0, report=r"^log 12 <CPU> Afundou um barco de 1 canos\.$")
        attacker.shoot((1, 3), 1)  # known water since the sinking
        attacker.expect(r"^status 10 300 ENVIAR TIRO 2$")
        attacker.type(b"*", pause=0.15)
        for letter in "ABCDEFGHIJ":
            attacker.expect(r"^status 10 300 PEEK%s$" % letter)
        attacker.shoot((1, 3), 2)
        defender.chat(r"^status 10 300 A RECEBER o TIRO 2$", b"ola do defensor")
        attacker.expect(r"^log 10 <other> ola do defensor$")

        # The defender shoots: a hit on the attacker's four-ship, then water.
        defender_shots = [(9, 0)] + ATTACKER_WATER
        turn = 0
        while targets:
            for shot in range(3):
                report = r"^log 4 <CPU> Acertou num barco de 4 canos\.$" if turn == shot == 0 else None
                defender.shoot(defender_shots.pop(0), shot, report=report)
            if turn == 0:
                attacker.chat(r"^status 10 300 A RECEBER o TIRO 2$", b"chat ao receber")
                defender.expect(r"^log 10 <other> chat ao receber$")
            # The attacker's turn: three hits.
            for shot in range(3):
                if turn == 0 and shot == 1:
                    attacker.type(b"?", pause=0.15)
                    attacker.expect(r"^status 10 300 ENVIAR TIRO 1$")
                    shot_picture = read_png_indices(attacker.take_screenshot())
                attacker.shoot(targets.pop(0), shot, report="^log (4|12) <CPU> " if targets else None)
            turn += 1

        defender.expect(r"^status 10 300 you loose\.\.\.finidi$")
        defender.expect(r"^status 10 350 JOGO TERMINADO\.\.\.prima ENTER$")
        attacker.expect(r"^status 10 300 O outro jogador já era\.\.\.você ganhou\.\.\.Prima ENTER$")
        for station in (defender, attacker):
            station.type(ENTER)
            self.assertEqual(station.finish(), 0)
            self.assertEqual(station.lines()[-1], "exit 0")

        # What the game told its observers, as the transcript writes it.
        attacker_lines = attacker.lines()
        for event in ("event asked place 1", "event asked await-peer", "event asked aim 0",
                      "event cursor target 0 3", "event target 0 3 hit", "event ship 0 3 sunk 1",
                      "event target 0 2 sunk-water", "event target 1 3 water",
                      "event asked chat", "event asked enter won"):
            self.assertIn(event, attacker_lines)
        defender_lines = defender.lines()
        for event in ("event asked place 25", "event asked fleet-refused",
                      "event asked receive 0", "event asked receive 2", "event asked enter lost"):
            self.assertIn(event, defender_lines)

        # The peek copy over the attacker's own board shows the defender's
        # ships (row J), where the attacker's own board is water.
        self.assertEqual(pixel_of_cell(shot_picture, 40, 0, 9), 12)
        # The sinking marked the water around the lone ship as known; the
        # repeated shot came back as a splash.
        self.assertEqual(pixel_of_cell(shot_picture, 350, 0, 2), 9)
        self.assertEqual(pixel_of_cell(shot_picture, 350, 0, 4), 9)
        self.assertEqual(pixel_of_cell(shot_picture, 350, 1, 3), 14)
        final = read_png_indices(defender.screenshot)
        self.assertEqual(pixel_of_cell(final, 40, 0, 9), 8, "a sunk segment on the loser's board")

    def test_over_tcp_listener_places_first(self):
        self.play("tcp", 0)

    def test_over_tcp_connector_places_first(self):
        self.play("tcp", 1)

    def test_over_a_pty_pair(self):
        self.play("pty", 1)


if __name__ == "__main__":
    unittest.main()
