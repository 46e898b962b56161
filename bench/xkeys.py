"""Key presses on an X display through the XTEST extension, as if typed on
the keyboard: the window station gets them along the same path as a
player's keys (X server, SDL, the window thread, the key pipe)."""

import ctypes

from xtest import XTest  # tests/e2e, on the path of every benchmark script

# PC key bytes (as station.py writes them) and the X key that gives each.
_SPECIAL = {
    b"\x00H": "Up",
    b"\x00P": "Down",
    b"\x00K": "Left",
    b"\x00M": "Right",
    b"\r": "Return",
    b"\x1b": "Escape",
    b"\x08": "BackSpace",
    b" ": "space",
}


class XKeyboard(XTest):
    def __init__(self, display_name):
        super().__init__(display_name)
        x11 = self._x11
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self._codes = {}

    def _keycode(self, name):
        if name not in self._codes:
            keysym = self._x11.XStringToKeysym(name.encode())
            code = self._x11.XKeysymToKeycode(self._display, keysym)
            if not code:
                raise ValueError("no key for " + name)
            self._codes[name] = code
        return self._codes[name]

    @staticmethod
    def split(keys):
        """PC key bytes as X key names, in order."""
        names = []
        i = 0
        while i < len(keys):
            two = keys[i:i + 2]
            one = keys[i:i + 1]
            if two in _SPECIAL:
                names.append(_SPECIAL[two])
                i += 2
            elif one in _SPECIAL:
                names.append(_SPECIAL[one])
                i += 1
            elif one.isalnum():
                names.append(one.decode())
                i += 1
            else:
                raise ValueError("no X key for %r" % one)
        return names

    def press(self, name):
        """One press and release, flushed to the server at once."""
        code = self._keycode(name)
        self._xtst.XTestFakeKeyEvent(self._display, code, 1, 0)
        self._xtst.XTestFakeKeyEvent(self._display, code, 0, 0)
        self.flush()

    def type(self, keys):
        for name in self.split(keys):
            self.press(name)
        self.sync()
