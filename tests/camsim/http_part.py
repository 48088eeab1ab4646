"""The camera's HTTP port: a threaded TCP server that parses request lines itself, leniently (some of
the camera's clients do not speak standard HTTP), and hands each request to the first route whose
prefix matches its path.

Other parts register routes with add_route(prefix, handler); handler(req) returns a Response, or None
when it wrote to req.conn itself. Tests script behaviour through POST /_camsim/script with a JSON body:
  {"prefix": "/Basic.cgi", "action": "delay", "ms": 2000, "count": 1}
actions: "delay" (answer after ms), "silence" (read the request, never answer, hold the connection up to
ms or until the client goes), "close" (close without answering), "reply" (answer with "status" and raw
"body" instead of the route), "trickle" (send a status line and then one byte every "ms" (default 400),
never ending, until the client goes or "for_ms" have passed), "truncate" (answer from the route but send
only the first "bytes" of its body, announce a Content-Length "extra" (default 100) bytes longer than the
whole body, and close). "count" (default 1) is how many requests the script applies to;
-1 means until cleared. POST /_camsim/clear drops every script. The control paths are not logged.
"""
import itertools
import json
import socket
import socketserver
import threading
import time
import weakref
from urllib.parse import unquote

_routes = []
_scripts = []
_scripts_lock = threading.Lock()
MAX_HEAD = 64 * 1024


def add_route(prefix, handler):
    _routes.append((prefix, handler))


def hold_until_client_goes(conn, ms):
    """Sends nothing and reads what comes until the client closes the connection or `ms` have passed."""
    conn.settimeout(ms / 1000.0)
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


class Response:
    def __init__(self, body=b"", status=200, reason="OK", headers=None, content_type="text/html"):
        self.body = body.encode("utf-8") if isinstance(body, str) else body
        self.status = status
        self.reason = reason
        self.headers = list(headers or [])
        self.content_type = content_type

    def to_bytes(self):
        head = "HTTP/1.0 %d %s\r\n" % (self.status, self.reason)
        head += "Content-Type: %s\r\nContent-Length: %d\r\nConnection: close\r\n" % (
            self.content_type, len(self.body))
        for k, v in self.headers:
            head += "%s: %s\r\n" % (k, v)
        return head.encode("latin-1") + b"\r\n" + self.body


class Request:
    """method, target (as sent), path, query (raw text after '?'), version, headers (lower-case keys),
    head (the raw bytes of the request head), body, conn (the socket), seq (the connection's number in
    the order the server accepted them), log."""

    def param(self, key, default=None):
        for item in self.query.split("&"):
            if "=" in item:
                k, v = item.split("=", 1)
                if k == key:
                    return unquote(v)
        return default


def _parse_request_line(line):
    # "GET /x HTTP/1.0", but also "GET /x HTTP / 1.1" or a path with spaces: the method is the first
    # word; the version, when present, is the trailing "HTTP..." part.
    method, _, rest = line.partition(" ")
    target, version = rest, ""
    pos = rest.rfind(" HTTP")
    if pos >= 0:
        target, version = rest[:pos], rest[pos + 1:]
    return method.strip(), target.strip(), version.strip()


def _take_script(path):
    with _scripts_lock:
        for s in _scripts:
            if path.startswith(s.get("prefix", "")):
                if s.get("count", 1) > 0:
                    s["count"] = s.get("count", 1) - 1
                    if s["count"] == 0:
                        _scripts.remove(s)
                return dict(s)
    return None


def _send_truncated(conn, resp, keep, extra):
    """The head of `resp` with a Content-Length `extra` bytes longer than its body, the first `keep`
    bytes of the body, then the close: a transfer cut short."""
    whole = resp.to_bytes()
    head, _, body = whole.partition(b"\r\n\r\n")
    head = head.replace(b"Content-Length: %d" % len(resp.body), b"Content-Length: %d" % (len(resp.body) + extra))
    try:
        conn.sendall(head + b"\r\n\r\n" + body[:keep])
    except OSError:
        pass


def _trickle(conn, every_ms, for_ms):
    """A reply that never ends: a status line and headers, then one byte every `every_ms`."""
    deadline = time.monotonic() + for_ms / 1000.0
    try:
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n")
        while time.monotonic() < deadline:
            conn.sendall(b"<")
            time.sleep(every_ms / 1000.0)
    except OSError:
        pass


class _Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        conn.settimeout(30)
        data = b""
        try:
            while b"\r\n\r\n" not in data and b"\n\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                data += chunk
                if len(data) > MAX_HEAD:
                    conn.sendall(Response("head too long", 431, "Request Header Fields Too Large").to_bytes())
                    return
        except OSError:
            return
        sep = b"\r\n\r\n" if b"\r\n\r\n" in data else b"\n\n"
        head, _, body = data.partition(sep)
        lines = head.decode("latin-1").replace("\r\n", "\n").split("\n")
        req = Request()
        req.method, req.target, req.version = _parse_request_line(lines[0])
        req.headers = {}
        for line in lines[1:]:
            if ":" in line:
                k, v = line.split(":", 1)
                req.headers[k.strip().lower()] = v.strip()
        req.path, _, req.query = req.target.partition("?")
        req.head = head
        req.conn = conn
        req.seq = self.server.accepted.get(conn, 0)
        req.log = self.server.log
        length = req.headers.get("content-length")
        req.body_prefix = body
        req.body = body
        if length is not None and length.isdigit() and not self._streams(req.path):
            want = int(length)
            try:
                while len(req.body) < want:
                    chunk = conn.recv(min(65536, want - len(req.body)))
                    if not chunk:
                        break
                    req.body += chunk
            except OSError:
                pass

        if req.path.startswith("/_camsim/"):
            self._control(req)
            return
        script = _take_script(req.path)
        if script:
            if not self._apply(script, req):
                return
            if script.get("action") == "reply":
                conn.sendall(Response(script.get("body", ""), int(script.get("status", 200)),
                                      script.get("reason", "OK")).to_bytes())
                return
        for prefix, handler in _routes:
            if req.path.startswith(prefix):
                try:
                    resp = handler(req)
                except Exception as exc:  # noqa: BLE001 - a fault of the simulator, show it to the test
                    self.server.log.write("HTTP", "handler error %r" % exc)
                    resp = Response("simulator error", 500, "Internal Server Error")
                if resp is not None and script and script.get("action") == "truncate":
                    _send_truncated(conn, resp, int(script.get("bytes", 0)), int(script.get("extra", 100)))
                elif resp is not None:
                    try:
                        conn.sendall(resp.to_bytes())
                    except OSError:
                        pass
                return
        self.server.log.write("HTTP", "%s %s (no route)" % (req.method, req.target))
        conn.sendall(Response("not found", 404, "Not Found").to_bytes())

    @staticmethod
    def _streams(path):
        # routes that read their own body (the firmware upload) get the socket as it is
        return any(path.startswith(p) for p in _STREAMING_PREFIXES)

    def _apply(self, script, req):
        """Runs a scripted behaviour; False when the request is finished with."""
        action = script.get("action")
        self.server.log.write("HTTP", "script %s for %s" % (action, req.path))
        if action == "delay":
            time.sleep(int(script.get("ms", 1000)) / 1000.0)
            return True
        if action == "close":
            return False
        if action == "silence":
            hold_until_client_goes(req.conn, int(script.get("ms", 10000)))
            return False
        if action == "trickle":
            _trickle(req.conn, int(script.get("ms", 400)), int(script.get("for_ms", 70000)))
            return False
        return True

    def _control(self, req):
        if req.path == "/_camsim/script":
            request_body = json.loads(req.body.decode("utf-8") or "{}")
            with _scripts_lock:
                _scripts.append(request_body)
            req.conn.sendall(Response("ok").to_bytes())
        elif req.path == "/_camsim/clear":
            with _scripts_lock:
                _scripts.clear()
            req.conn.sendall(Response("ok").to_bytes())
        else:
            handler = _controls.get(req.path)
            resp = handler(req) if handler else Response("unknown control", 404, "Not Found")
            req.conn.sendall(resp.to_bytes())


_STREAMING_PREFIXES = []
_controls = {}


def add_streaming_prefix(prefix):
    """The route under `prefix` reads the request body from req.conn itself (req.body_prefix holds
    what arrived with the head)."""
    _STREAMING_PREFIXES.append(prefix)


def add_control(path, handler):
    """A test-only endpoint under /_camsim/ (for example to read the simulator's state)."""
    _controls[path] = handler


class _Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, *args):
        self._numbers = itertools.count(1)
        self.accepted = weakref.WeakKeyDictionary()
        super().__init__(*args)

    def verify_request(self, request, client_address):
        # Runs on the one accepting thread: connections are numbered in the order they came.
        self.accepted[request] = next(self._numbers)
        return True


def add_arguments(parser):
    parser.add_argument("--http-port", type=int, default=0, help="HTTP port (0: no HTTP)")


def start(args, log):
    if not args.http_port:
        return None
    server = _Server((args.host, args.http_port), _Handler)
    server.log = log
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()

    def stop():
        server.shutdown()
        server.server_close()
    return stop


def raw_request(host, port, data, timeout=5.0):
    """Sends raw bytes and returns the whole answer (for the simulator's own self-checks)."""
    with socket.create_connection((host, port), timeout=timeout) as s:
        s.sendall(data)
        out = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return out
            out += chunk
