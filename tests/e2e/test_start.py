"""Two stations find each other behind their starfields, whichever starts
first; a station alone keeps calling and gives up on Escape."""

import os
import socket
import time
import unittest

from station import ENTER, ESCAPE, Cable, Station, free_port, workdir

BEGIN = r"^log 3 <CPU> LET THE GAME BEGIN$"
SYNC_NOTICE = "status 10 200 A SINCRONIZAR OS COMPUTADORES...AGUARDE QUE O OUTRO JOGADOR EXECUTE..."


class StartUp(unittest.TestCase):
    def start_pair(self, kind, first, gap_s):
        folder = workdir()
        cable = Cable(kind, folder)
        self.addCleanup(cable.close)
        names = ("one", "two")
        stations = {}
        order = (0, 1) if first == 0 else (1, 0)
        for index in order:
            stations[index] = Station(names[index], cable.ends[index], folder)
            self.addCleanup(stations[index].kill)
            if index == order[0]:
                stations[index].expect("^" + SYNC_NOTICE.replace(".", r"\.") + "$")
                time.sleep(gap_s)
        for station in stations.values():
            station.expect(BEGIN)
        # One player leaves; the other hears of it.
        stations[0].expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
        stations[1].expect(r"^status 50 300 POSICIONE O CANO <1> de 25\.$")
        stations[0].type(ESCAPE)
        stations[0].expect(r"^status 10 300 Desistiu de jogar\.\.\.Prima tecla ENTER\.$")
        stations[1].expect(r"^status 10 300 O outro jogador desistiu\.\.\.prima ENTER$")
        for station in stations.values():
            station.type(ENTER)
            self.assertEqual(station.finish(), 0)
            self.assertEqual(station.lines()[-1], "exit 0")

    def test_tcp_listener_first(self):
        self.start_pair("tcp", first=0, gap_s=2)

    def test_tcp_connector_first(self):
        self.start_pair("tcp", first=1, gap_s=3)

    def test_pty_pair_either_order(self):
        self.start_pair("pty", first=0, gap_s=1)
        self.start_pair("pty", first=1, gap_s=2)


class Alone(unittest.TestCase):
    def test_keeps_sending_sync_frames_and_gives_up_on_escape(self):
        folder = workdir()
        with socket.socket() as listener:
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            port = listener.getsockname()[1]
            station = Station("alone", "tcp:127.0.0.1:%d" % port, folder)
            self.addCleanup(station.kill)
            listener.settimeout(10)
            peer, _ = listener.accept()
            with peer:
                peer.settimeout(10)
                received = b""
                while received.count(b"*") < 3:
                    received += peer.recv(4096)
                frames = received.split(b"*")[:3]
                self.assertEqual(frames, [b"#" * 18] * 3)
                station.type(b"x" + ESCAPE)
                station.expect(r"^status 10 300 Desistiu de jogar")
                deadline = time.monotonic() + 10
                while b"ESC#ESC#*" not in received and time.monotonic() < deadline:
                    received += peer.recv(4096)
                self.assertIn(b"ESC#ESC#*", received)
                station.type(ENTER)
                self.assertEqual(station.finish(), 0)
        self.assertIn(SYNC_NOTICE, station.lines())
        self.assertEqual(station.lines()[-1], "exit 0")


    def test_endless_input_does_not_hold_back_the_first_screen(self):
        # Typed-ahead keys are dropped at start-up; an input that never runs
        # dry is not typed ahead.
        folder = workdir()
        with open("/dev/zero", "rb") as zeros:
            station = Station("zeros", "tcp-listen:127.0.0.1:%d" % free_port(), folder,
                              stdin=zeros)
            self.addCleanup(station.kill)
            station.expect(r"^status 10 200 A SINCRONIZAR", timeout=10)
            station.process.terminate()
            self.assertEqual(station.finish(), 0)


class RefusedStart(unittest.TestCase):
    def test_malformed_port_is_refused_with_status_one(self):
        folder = workdir()
        station = Station("bad", "tcp:localhost:notaport", folder)
        self.assertEqual(station.finish(), 1)
        with open(os.path.join(folder, "bad.stderr"), encoding="utf-8") as f:
            message = f.read()
        self.assertIn("SALVO_PORT=tcp:localhost:notaport", message)
        self.assertEqual(station.lines(), ["exit 1"])

    def test_missing_device_is_refused(self):
        folder = workdir()
        station = Station("bad", os.path.join(folder, "no-such-tty"), folder)
        self.assertEqual(station.finish(), 1)
        with open(os.path.join(folder, "bad.stderr"), encoding="utf-8") as f:
            self.assertIn("no-such-tty", f.read())


if __name__ == "__main__":
    unittest.main()
