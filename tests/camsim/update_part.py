"""Firmware upload on the HTTP port: POST /appupdate.cgi as the camera reads it. The route reads its
own body from the socket: after the head text (which ends with one CR LF more than the blank line) the
rest of a zero-filled 1460-byte head block, then the body of Content-Length bytes in frames of
{u32 checksum, u32 counter, up to 1452 bytes}. Every checksum and counter is checked, the multipart
body is taken apart, and what arrived is recorded.

Then it answers as a camera does: 200 when it takes the entry, 400 when it rejects it. This camera takes
an entry whose header's unused bytes 72..91 name it: bytes 72..87 its model (the store's
info.productname, text up to the first zero byte), bytes 88..91 the entry's checksum (u32, the frame
checksum computed over the whole entry data). An entry that arrived damaged is rejected too.

POST /_camsim/updates returns the records, in the order the uploads connected, as a JSON list: {"ok",
"error", "head", "block", "frames", "length", "filename", "fileidx", "content_type", "name", "offset",
"size", "tag", "reserved", "data_sha256", "data_len", "accepted", "answer"}: "ok" when the entry arrived
intact, "accepted" when the camera took it, "answer" the status sent (0 none). Faults: POST
/_camsim/update_fault {"fault": F, "count": 1, "bytes": N, "ms": M}: "close_after" closes the connection
after N bytes that followed the head text; "silent" reads the entry and never answers, holding the
connection until the client goes or M ms (default 30000) have passed.
"""
import array
import functools
import hashlib
import operator
import json
import re
import struct
import threading

import cgi_part
import http_part

BOUNDARY = b"------WebKitFormBoundaryvnNH4vwmzxuEZHIc"
FRAME = 1460
PIECE = 1452
_records = []
_faults = []
_lock = threading.Lock()
_state = {"log": None}


class _Closed(Exception):
    pass


class _Reader:
    def __init__(self, conn, prefix, limit=None):
        self.conn = conn
        self.buf = bytearray(prefix)
        self.limit = limit  # bytes after which the connection is closed (a scripted fault)
        self.taken = 0

    def take(self, n):
        while len(self.buf) < n:
            chunk = self.conn.recv(65536)
            if not chunk:
                raise _Closed("closed after %d bytes" % (self.taken + len(self.buf)))
            self.buf += chunk
        if self.limit is not None and self.taken + n > self.limit:
            raise _Closed("closed by the simulator after %d bytes" % self.limit)
        out = bytes(self.buf[:n])
        del self.buf[:n]
        self.taken += n
        return out


def _checksum(piece):
    s = 0xFFFFFFFF
    for j, b in enumerate(piece):
        s ^= b << (8 * (j % 4))
    return s


def _data_checksum(data):
    """The frame checksum over a whole entry: 0xFFFFFFFF XOR its little-endian words, the last zero-filled."""
    words = array.array("I", bytes(data) + b"\0" * (-len(data) % 4))
    if words.itemsize != 4:
        raise RuntimeError("no 32-bit array type")
    if array.array("I", b"\1\0\0\0")[0] != 1:
        words.byteswap()
    return functools.reduce(operator.xor, words, 0xFFFFFFFF)


def _model():
    with cgi_part.LOCK:
        return cgi_part.STORE["info"].get("productname", "")


def _verdict(rec, header, data):
    """Why this camera rejects the entry, or "" when it takes it."""
    model = header[72:88].split(b"\0", 1)[0].decode("latin-1")
    if model != _model():
        return "model %r is not this camera's" % model
    (want,) = struct.unpack("<I", header[88:92])
    if want != _data_checksum(data):
        return "checksum %08x does not match the data's %08x" % (want, _data_checksum(data))
    return ""


def _take_fault():
    with _lock:
        if not _faults:
            return None
        f = _faults[0]
        if f.get("count", 1) > 0:
            f["count"] = f.get("count", 1) - 1
            if f["count"] == 0:
                _faults.pop(0)
        return dict(f)


def _parse_body(body, rec):
    end = body.find(b"\r\n\r\n")
    if end < 0 or not body.startswith(BOUNDARY + b"\r\n"):
        raise ValueError("no multipart head")
    part_head = body[len(BOUNDARY) + 2:end].decode("latin-1")
    m = re.match(r'Content-Disposition: form-data; name="upfile"; filename="(.*)"; fileidx="(\d{4})"\r\n'
                 r"Content-Type: (\S+)$", part_head)
    if not m:
        raise ValueError("bad part head %r" % part_head)
    rec["filename"], rec["fileidx"], rec["content_type"] = m.group(1), m.group(2), m.group(3)
    header = body[end + 4:end + 4 + 92]
    if len(header) != 92:
        raise ValueError("header cut short")
    rec["name"] = header[:60].split(b"\0", 1)[0].decode("latin-1")
    rec["offset"], rec["size"], rec["tag"] = struct.unpack("<III", header[60:72])
    rec["reserved"] = header[72:92].hex()
    data = body[end + 4 + 92:end + 4 + 92 + rec["size"]]
    tail = body[end + 4 + 92 + rec["size"]:]
    if len(data) != rec["size"]:
        raise ValueError("data cut short")
    if tail != b"\r\n" + BOUNDARY + b"--\r\n":
        raise ValueError("bad closing boundary %r" % tail[:80])
    rec["data_len"] = len(data)
    rec["data_sha256"] = hashlib.sha256(data).hexdigest()
    return header, data


def _upload(req):
    log = _state["log"]
    rec = {"ok": False, "error": "", "head": req.head.decode("latin-1"), "frames": 0, "accepted": False,
           "answer": 0, "verdict": ""}
    fault = _take_fault() or {}
    limit = int(fault["bytes"]) if fault.get("fault") == "close_after" else None
    try:
        length = int(req.headers.get("content-length", "-1"))
        rec["length"] = length
        if req.method != "POST" or length < 0:
            raise ValueError("not a POST with a length")
        reader = _Reader(req.conn, req.body_prefix, limit)
        # The head text ends with an extra CR LF; the head block pads it with zeros to 1460 bytes.
        if reader.take(2) != b"\r\n":
            raise ValueError("head text without its extra CR LF")
        text_len = len(req.head) + 4 + 2
        block = FRAME if text_len < PIECE else text_len
        rec["block"] = block
        pad = reader.take(block - text_len)
        if pad.strip(b"\0"):
            raise ValueError("head block padding is not zero")
        body = bytearray()
        counter = 0
        while len(body) < length:
            n = min(PIECE, length - len(body))
            frame = reader.take(8 + n)
            checksum, got = struct.unpack("<II", frame[:8])
            piece = frame[8:]
            if got != counter:
                raise ValueError("frame %d carries counter %d" % (counter, got))
            if checksum != _checksum(piece):
                raise ValueError("frame %d checksum %08x, expected %08x" % (counter, checksum, _checksum(piece)))
            body += piece
            counter += 1
        rec["frames"] = counter
        header, data = _parse_body(bytes(body), rec)
        rec["ok"] = True
        rec["verdict"] = _verdict(rec, header, data)
        rec["accepted"] = not rec["verdict"]
    except (_Closed, ValueError, OSError) as exc:
        rec["error"] = str(exc)
    silent = fault.get("fault") == "silent"
    if limit is None and not silent:
        rec["answer"] = 200 if rec["accepted"] else 400
    log.write("UPDATE", "POST /appupdate.cgi %s frames=%d %s%s" % (
        "taken" if rec["accepted"] else "rejected" if rec["ok"] else "failed", rec["frames"],
        rec.get("filename", rec["error"]), (" (%s)" % rec["verdict"]) if rec["verdict"] else ""))
    with _lock:
        _records.append((req.seq, rec))
    if limit is not None:
        return None  # the connection just closes
    if silent:
        http_part.hold_until_client_goes(req.conn, int(fault.get("ms", 30000)))
        return None
    if rec["accepted"]:
        return http_part.Response("OK", 200, "OK")
    return http_part.Response("UPDATE FAIL", 400, "Bad Request")


def _control_records(_req):
    with _lock:
        # An upload's record is made before its answer goes out: in connection order.
        ordered = [rec for _, rec in sorted(_records, key=lambda r: r[0])]
        return http_part.Response(json.dumps(ordered), content_type="application/json")


def _control_fault(req):
    with _lock:
        _faults.append(json.loads(req.body.decode("utf-8") or "{}"))
    return http_part.Response("ok")


http_part.add_streaming_prefix("/appupdate.cgi")
http_part.add_route("/appupdate.cgi", _upload)
http_part.add_control("/_camsim/updates", _control_records)
http_part.add_control("/_camsim/update_fault", _control_fault)


def add_arguments(parser):
    pass


def start(args, log):
    _state["log"] = log
    return None
