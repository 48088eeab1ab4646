"""SD-card recordings on the HTTP port: GET /SD/EVENT/<name> and /SD/CONT/<name> serve the files of
<sd-dir>/EVENT and <sd-dir>/CONT (the folder the test gives with --sd-dir).

Every request head is recorded as it arrived; POST /_camsim/sd_requests returns them as a JSON list of
strings (latin-1). Faults are scripted with POST /_camsim/sd_fault and a JSON body
  {"fault": F, "count": 1, "bytes": N, "ms": M}
F is one of: "longhead" (a response head of N bytes, its closing CR LF CR LF included), "early" (the head
and the first N bytes of the body, then close), "stall" (the head and N bytes, then nothing for M ms
while the connection stays up), "nolength" (no Content-Length: the body ends when the connection
closes), "status" (answer with status N and the file as body), "length" (a
Content-Length of the text given as "length", the file as body, then the connection held up to M ms).
"count" requests are affected (-1: until POST /_camsim/clear_sd_faults).
"""
import json
import os
import threading

import http_part

_state = {"dir": "", "log": None}
_requests = []
_faults = []
_lock = threading.Lock()
PREFIXES = ("/SD/EVENT/", "/SD/CONT/")


def add_arguments(parser):
    parser.add_argument("--sd-dir", default="", help="folder with EVENT/ and CONT/ recordings")


def _take_fault_locked():
    if not _faults:
        return None
    f = _faults[0]
    count = f.get("count", 1)
    if count > 0:
        f["count"] = count - 1
        if f["count"] == 0:
            _faults.pop(0)
    return dict(f)


def _head(status, reason, length, extra=b""):
    head = b"HTTP/1.1 %d %s\r\nContent-Type: video/avi\r\n" % (status, reason.encode("latin-1"))
    if length is not None:
        head += b"Content-Length: %d\r\n" % length
    head += b"Connection: close\r\n" + extra
    return head + b"\r\n"


def _serve(req):
    log = _state["log"]
    folder = "EVENT" if req.path.startswith("/SD/EVENT/") else "CONT"
    name = req.path.split("/", 3)[3] if req.path.count("/") >= 3 else ""
    path = os.path.join(_state["dir"], folder, name)
    valid = name and "/" not in name and name not in (".", "..") and _state["dir"]
    found = req.method == "GET" and valid and os.path.isfile(path)
    # A fault goes to the requests in the order they are recorded: a test that has seen its request
    # in the list knows which fault that request got, however the handler threads run.
    with _lock:
        _requests.append((req.head + b"\r\n\r\n" + req.body_prefix).decode("latin-1"))
        fault = (_take_fault_locked() if found else None) or {}
    log.write("SD", "%s %s %s" % (req.method, req.target, req.version))
    if not found:
        return http_part.Response("<html><body>404 Not Found</body></html>", 404, "Not Found")
    with open(path, "rb") as f:
        body = f.read()

    kind = fault.get("fault")
    conn = req.conn
    try:
        if kind == "longhead":
            total = int(fault.get("bytes", 4000))
            base = _head(200, "OK", len(body))[:-2]
            filler = b"X-Filler: "
            pad = total - len(base) - len(filler) - 4
            conn.sendall(base + filler + b"a" * max(pad, 0) + b"\r\n\r\n" + body)
        elif kind == "early":
            conn.sendall(_head(200, "OK", len(body)) + body[: int(fault.get("bytes", 0))])
        elif kind == "stall":
            conn.sendall(_head(200, "OK", len(body)) + body[: int(fault.get("bytes", 0))])
            http_part.hold_until_client_goes(conn, int(fault.get("ms", 10000)))
        elif kind == "nolength":
            conn.sendall(_head(200, "OK", None) + body)
        elif kind == "length":
            extra = b"Content-Length: %s\r\n" % str(fault.get("length", "")).encode("latin-1")
            conn.sendall(_head(200, "OK", None, extra) + body)
            http_part.hold_until_client_goes(conn, int(fault.get("ms", 10000)))
        elif kind == "status":
            conn.sendall(_head(int(fault.get("bytes", 500)), "Error", len(body)) + body)
        else:
            conn.sendall(_head(200, "OK", len(body)) + body)
    except OSError:
        pass
    return None


def _control_requests(_req):
    with _lock:
        return http_part.Response(json.dumps(_requests), content_type="application/json")


def _control_fault(req):
    request_body = json.loads(req.body.decode("utf-8") or "{}")
    with _lock:
        _faults.append(request_body)
    return http_part.Response("ok")


def _control_clear(_req):
    with _lock:
        _faults.clear()
    return http_part.Response("ok")


for _p in PREFIXES:
    http_part.add_route(_p, _serve)
http_part.add_control("/_camsim/sd_requests", _control_requests)
http_part.add_control("/_camsim/sd_fault", _control_fault)
http_part.add_control("/_camsim/clear_sd_faults", _control_clear)


def start(args, log):
    _state["dir"] = args.sd_dir
    _state["log"] = log
    return None
