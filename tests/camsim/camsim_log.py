"""The simulator's request log: one line per request, in order, flushed at once."""
import re
import sys
import threading

_SECRET_KEYS = re.compile(r"((?:otpcode|passwd|password|pwd|hash|code)=)[^&\s]*", re.IGNORECASE)
_USERINFO = re.compile(r"(rtsp://[^:/@\s]*:)[^@\s]*@")


def mask(text):
    text = _SECRET_KEYS.sub(r"\1***", text)
    return _USERINFO.sub(r"\1***@", text)


class RequestLog:
    def __init__(self, path):
        self._lock = threading.Lock()
        self._file = open(path, "a", buffering=1, encoding="utf-8") if path else sys.stderr
        self._own = bool(path)

    def write(self, part, text):
        line = "%s %s" % (part, mask(text.replace("\r", "\\r").replace("\n", "\\n")))
        with self._lock:
            self._file.write(line + "\n")
            self._file.flush()

    def close(self):
        with self._lock:
            if self._own:
                self._file.close()
