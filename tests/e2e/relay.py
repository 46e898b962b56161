"""A cable in the middle: two TCP listeners, one for each station, with
the bytes passed on frame by frame and chosen frames dropped."""

import socket
import threading

from station import free_port


class Relay:
    def __init__(self, drop_first_containing=None):
        self.drop = drop_first_containing
        self.dropped = []
        self.lock = threading.Lock()
        self.listeners = []
        self.ports = []
        for _ in range(2):
            listener = socket.socket()
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            self.listeners.append(listener)
            self.ports.append(listener.getsockname()[1])
        self.ends = tuple("tcp:127.0.0.1:%d" % port for port in self.ports)
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        peers = []
        for listener in self.listeners:
            listener.settimeout(60)
            peer, _ = listener.accept()
            peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            peers.append(peer)
        for source, sink in ((peers[0], peers[1]), (peers[1], peers[0])):
            threading.Thread(target=self._pass, args=(source, sink), daemon=True).start()

    def _pass(self, source, sink):
        pending = b""
        while True:
            try:
                data = source.recv(4096)
            except OSError:
                data = b""
            if not data:
                try:
                    sink.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                return
            out = b""
            for byte in data:
                b = bytes([byte])
                if byte < 32 or b == b"&":  # raw answers travel outside frames
                    out += b
                    continue
                pending += b
                if b in (b"*", b"$"):
                    if self._should_drop(pending):
                        self.dropped.append(pending)
                    else:
                        out += pending
                    pending = b""
            try:
                sink.sendall(out)
            except OSError:
                return

    def _should_drop(self, frame):
        with self.lock:
            if self.drop and self.drop in frame and not self.dropped:
                return True
        return False

    def close(self):
        for listener in self.listeners:
            listener.close()
