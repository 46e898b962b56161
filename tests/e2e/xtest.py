"""Input on an X display through the XTEST extension, as if from the real
keyboard and mouse: a window station gets it along the same path as a
player's (X server, SDL, the window thread). And what the display shows,
read back a pixel at a time."""

import ctypes
import ctypes.util
import os
import subprocess
import time


def start_xvfb(display, width, height):
    """A virtual X display of that size, ready for clients when this
    returns; stop it with terminate()."""
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % (width, height),
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    socket_path = "/tmp/.X11-unix/X" + display[1:]
    deadline = time.monotonic() + 10
    while not os.path.exists(socket_path):
        if time.monotonic() > deadline or xvfb.poll() is not None:
            xvfb.kill()
            xvfb.wait()
            raise RuntimeError("Xvfb did not start on " + display)
        time.sleep(0.05)
    return xvfb


class XTest:
    """An open display with Xlib and XTEST loaded; subclasses add the kinds
    of input they fake."""

    def __init__(self, display_name):
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x11 = x11
        self._xtst = xtst
        self._display = x11.XOpenDisplay(display_name.encode())
        if not self._display:
            raise RuntimeError("cannot open X display " + display_name)

    def flush(self):
        self._x11.XFlush(self._display)

    def sync(self):
        self._x11.XSync(self._display, 0)

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None


class XPointer(XTest):
    def __init__(self, display_name):
        super().__init__(display_name)
        self._xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self._xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                                    ctypes.c_int, ctypes.c_ulong]

    def click(self, x, y, button=1):
        """Moves the pointer to (x, y) on the screen and presses and releases a button."""
        self._xtst.XTestFakeMotionEvent(self._display, -1, x, y, 0)
        self._xtst.XTestFakeButtonEvent(self._display, button, 1, 0)
        self._xtst.XTestFakeButtonEvent(self._display, button, 0, 0)
        self.flush()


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
    """Key presses, as if typed on the keyboard: the window station gets
    them along the same path as a player's keys (X server, SDL, the window
    thread, the key pipe)."""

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


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class XScreen(XTest):
    """What the display shows, as the server holds it."""

    _Z_PIXMAP = 2
    _ALL_PLANES = 0xFFFFFFFF

    def __init__(self, display_name):
        super().__init__(display_name)
        x11 = self._x11
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]

    def rgb_rows(self, x, y, width, height):
        """The screen's pixels in that rectangle as 0xRRGGBB, row by row (a
        TrueColor screen of 32-bit pixels, as Xvfb's at depth 24)."""
        root = self._x11.XDefaultRootWindow(self._display)
        image = self._x11.XGetImage(self._display, root, x, y, width, height, self._ALL_PLANES,
                                    self._Z_PIXMAP)
        if not image:
            raise RuntimeError("the X server gave no image")
        shown = image.contents
        if shown.bits_per_pixel != 32 or shown.byte_order != 0:
            raise RuntimeError("not a screen of 32-bit little-endian pixels")
        data = ctypes.string_at(shown.data, shown.bytes_per_line * height)
        rows = []
        for row in range(height):
            line = memoryview(data)[row * shown.bytes_per_line:][:width * 4].cast("I")
            rows.append([pixel & 0xFFFFFF for pixel in line])
        return rows


class XWindows(XTest):
    """Other clients' windows, changed straight through the X server, as a
    window manager or any other client may."""

    def __init__(self, display_name):
        super().__init__(display_name)
        self._x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint,
                                            ctypes.c_uint]

    def resize(self, window, width, height):
        self._x11.XResizeWindow(self._display, window, width, height)
        self.sync()
