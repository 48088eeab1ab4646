"""The camera's CGI on the HTTP port.

  /Account.cgi?id=<id>&pw=<hash>&encrypt=<n>   login: the hash must be
                                               sha1hex(sha1hex("Ropeq") + password) of the account's password
  /Account.cgi?logout=<code>                   logout: the sign-in code is no longer valid
  /Basic.cgi?root.sign.otpcode=<code>          keep-alive
  /Basic.cgi?root.action.list=<name>           a settings group, as "<br>root.<group>.<key>=<value>...<br>"
  /Basic.cgi?root.sign.otpcode=<code>&k=v...   setters: change the store, answer with the keys set;
                                               root.cmd.delfile / delfile_continue, sdcard=format and
                                               factory=default act on the recordings and the store, the
                                               account passwords (Base64 twice) change the login

The settings store (STORE: group -> ordered key -> value text) is what the list requests read and the
setters change; the SD-card parts share the recording lists (FILES). Every request is logged with its
request line and headers, secrets masked. Tests read and change the store through the controls
/_camsim/cgi/store (answers the store as JSON) and /_camsim/cgi/set (a JSON body
{"store": {group: {key: value}}, "passwords": {"admin": "..."}, "otp_length": n}).
"""
import base64
import copy
import hashlib
import json
import os
import re
import secrets
import stat
import string
import threading
from collections import OrderedDict
from urllib.parse import unquote

import http_part

SALT = "Ropeq"
LOCK = threading.RLock()

# Recording lists by type ("event" for list=file, "continue" for list=file_continue). With --sd-dir the
# lists are the files of its EVENT and CONT folders, which the SD-card part serves, and the delete and
# format commands act on those files.
FILES = {"event": ["20140101-120000.avi", "20140101-130000.avi"], "continue": ["20140102-080000.avi"]}
SD_FOLDERS = {"event": "EVENT", "continue": "CONT"}
_sd = {"dir": ""}


def _sd_folder(kind):
    return os.path.join(_sd["dir"], SD_FOLDERS[kind]) if _sd["dir"] else ""


def recordings(kind):
    """The names of the recordings of one type, in order."""
    folder = _sd_folder(kind)
    if not folder:
        return list(FILES[kind])
    try:
        return sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    except OSError:
        return []


def delete_recording(kind, name):
    if not name or "/" in name or "\\" in name or name in (".", ".."):
        return
    folder = _sd_folder(kind)
    if not folder:
        if name in FILES[kind]:
            FILES[kind].remove(name)
        return
    path = os.path.join(folder, name)
    if os.path.isfile(path):
        os.remove(path)


def _group(items):
    return OrderedDict(items)


STORE = {
    "alarm": _group([("status", "0")]),
    "motion": _group([("alarmonscreen", "on"), ("enable", "on"), ("blocks", "0279"), ("sensitivity", "5")]),
    "video": _group([
        ("mirrormode", "flip"), ("seltcpudp", "1+0"), ("secondstreamtype", "jpeg"),
        # Frame rates and bit rates travel as the indexes of the client's lists (main+jpeg+second).
        ("streamtype", "t_h264_1280x720+jpeg_640x480+h264_320x240"), ("fps", "2+1+3"),
        ("h264gop1", "30"), ("h264quality1", "7"), ("h264bitratemode1", "vbr"), ("h264bps1", "4"),
        ("h264gop2", "15"), ("h264quality2", "5"), ("h264bitratemode2", "cbr"), ("h264bps2", "1"),
        ("jpegquality2", "6"), ("jpegbitratemode2", "vbr"), ("jpegbps2", "5"), ("dzsupport", "off")]),
    "network": _group([
        ("ipaddress", "192.168.1.90"), ("gateway", "192.168.1.1"), ("netmask", "255.255.255.0"),
        ("dns1", "8.8.8.8"), ("dns2", "8.8.4.4"), ("dhcp", "off"), ("dhcpfail", "0"), ("httpport", "80"),
        ("rtspport", "554"), ("upnp", "on"), ("serverport", "5001"), ("upnpid", "cam01"),
        ("upnpname", "Lobby camera"), ("smtpserver", "mail.example.com"), ("smtpaddr", "cam@example.com"),
        ("smtp", "off"), ("smtpauthmode", "1"), ("smtpmailid", "cam"), ("smtpmailpw", "mailsecret"),
        ("ddnshost", "cam.example.net"), ("ddnsid", "ddnsuser"), ("ddnspw", "ddnssecret"), ("ddns", "off"),
        ("ddnsstatus", "2"), ("ddnsmsg", "not registered")]),
    "camera": _group([
        ("flicker", "60hz"), ("shutterspd", "3"), ("senseup", "2"), ("colorgain", "9"), ("edgegain", "12"),
        ("contrast", "50"), ("brightness", "55"), ("doormode", "out"), ("colcorrection", "on"),
        ("rgbgamma", "off"), ("ygamma", "on"), ("blc", "on"), ("colorsupress", "3"), ("edgesupress", "4"),
        ("awb", "off"), ("wbr", "100"), ("wbg", "110"), ("wbb", "120"), ("exposuremode", "manual"),
        ("yrangemode", "on"), ("cdsmode", "night"), ("cdsval", "9"), ("irmode", "1")]),
    "schedule": _group([
        ("record", "on"), ("type", "sensor"), ("max", "60"), ("overwritemode", "1"), ("playmode", "1"),
        ("h264sub", "1")] + [
        # A camera's day mask: 18 upper-case hexadecimal digits, one bit per 20-minute slot.
        ("%s%s" % (day, kind), ("%06X" % (0xFF00FF + i)) * 3)
        for i, (day, kind) in enumerate((d, k) for d in ("mon", "tue", "wed", "thr", "fri", "sat", "sun")
                                        for k in ("normal", "event"))]),
    "account": _group([("adid", "admin"), ("opid", "operator"), ("viid", "viewer")]),
    "audio": _group([
        ("enable", "on"), ("inputgain", "3"), ("outputgain", "4"), ("micvol", "5"), ("port", "5004"),
        ("inputenable", "off"), ("outputenable", "on"), ("support", "on")]),
    "osd": _group([("title", "on"), ("titlepos", "right"), ("titletext", "Front door"), ("datetime", "on"),
                   ("datetimepos", "left")]),
    "systemtime": _group([
        ("sntpserver", "pool.ntp.org"), ("curtime", "2014.01.01.12.00.00"), ("gettimemode", "1"),
        ("datefmt", "dmy"), ("timefmt", "24h"), ("timezone", "-5"), ("dst", "on")]),
    "privacy": _group([("size", "100+200+300+400"), ("color", "black")]),
    "info": _group([
        ("productname", "ZLK-IP2000"), ("devicename", "1"), ("sysversion", "2.1.0"), ("xversion", "x17"),
        ("manufacture", "Zelk"), ("contact", "+1 555 0100"), ("fax", "+1 555 0101"),
        ("email", "support@example.com"), ("language", "0"), ("hsub", "33")]),
    "cmd": _group([
        ("mac", "00:11:22:33:44:55"), ("sdcard", "ready"), ("sdtotalsize", "7600"), ("sdfreesize", "5100"),
        ("streamcount", "3"), ("onvifmode", "1"), ("autoip", "on")]),
    "ptz": _group([("support", "PZ"), ("continuousafs", "on"), ("zoomspeed", "3"), ("focusspeed", "2")]),
    "alarmio": _group([
        ("inputenable", "on"), ("outputenable", "off"), ("inputmode", "1"), ("outputmode", "0"),
        ("outputduration", "10"), ("support", "on")]),
    "log": _group([
        # Log lines as the camera writes them: date_time_code_text, the connection log's text being the
        # peer's IPv4 address in hexadecimal (here the administrator's and the viewer's web log-ins).
        ("syslog", "+20140101_120000_15_eth0+20140101_120005_10_motion"),
        ("acclog", "+20140101_120000_11_7F000001+20140101_130000_11_C0A80105")]),
}

# list name -> (group, keys or None for the whole group)
LISTS = {
    "motion": ("motion", None), "video": ("video", None), "network": ("network", None),
    "camera": ("camera", None), "account": ("account", None), "schedulestatus": ("schedule", None),
    "audiostatus": ("audio", None), "alarmio": ("alarmio", None), "osd": ("osd", None),
    "systemtimestatus": ("systemtime", None), "privacystatus": ("privacy", None), "info": ("info", None),
    "cmd": ("cmd", None), "ptz": ("ptz", None), "syslog": ("log", ["syslog"]), "acclog": ("log", ["acclog"]),
}

# account -> (store key of its id, password, permission)
ACCOUNTS = {"ad": ["adid", "admin1234", 11], "op": ["opid", "oper5678", 21], "vi": ["viid", "view9012", 31]}
OPTIONS = {"otp_length": 5}
_DEFAULTS = copy.deepcopy(STORE)
_DEFAULT_ACCOUNTS = copy.deepcopy(ACCOUNTS)
SESSIONS = set()

_SECRET = re.compile(r"((?:^|[?&])(?:pw|logout|root\.sign\.otpcode|root\.account\.logout|"
                     r"root\.account\.(?:ad|op|vi)pw|root\.network\.(?:ddns|smtpmail)pw)=)[^&\s]*")


def mask(target):
    return _SECRET.sub(r"\1***", target)


def sha1hex(text):
    return hashlib.sha1(text.encode("utf-8")).hexdigest()


def login_hash(password):
    return sha1hex(sha1hex(SALT) + password)


def reply_lines(lines):
    return "<br>" + "<br>".join(lines) + "<br>"


def group_lines(group, keys=None):
    with LOCK:
        values = STORE[group]
        return ["root.%s.%s=%s" % (group, k, values[k]) for k in (keys or values.keys()) if k in values]


def _pairs(query):
    out = []
    for item in query.split("&"):
        if not item:
            continue
        key, _, value = item.partition("=")
        out.append((unquote(key), unquote(value)))
    return out


def _log(req, resp):
    head = ["%s %s %s" % (req.method, mask(req.target), req.version)]
    lines = req.head.decode("latin-1").replace("\r\n", "\n").split("\n")[1:]
    head += [line for line in lines if line]
    req.log.write("CGI", " | ".join(head) + " -> %d" % resp.status)
    return resp


def _logged(handler):
    return lambda req: _log(req, handler(req))


def _unauthorized():
    return http_part.Response("Unauthorized", 401, "Unauthorized")


def _new_code():
    alphabet = string.ascii_letters + string.digits
    return "".join(secrets.choice(alphabet) for _ in range(int(OPTIONS["otp_length"])))


def account_handler(req):
    pairs = dict(_pairs(req.query))
    if "logout" in pairs:
        with LOCK:
            SESSIONS.discard(pairs["logout"])
        return http_part.Response("OK")
    user, pw = pairs.get("id"), pairs.get("pw")
    with LOCK:
        for key_name, password, permission in ACCOUNTS.values():
            if user == STORE["account"][key_name] and pw == login_hash(password):
                code = _new_code()
                SESSIONS.add(code)
                return http_part.Response(reply_lines([
                    "root.sign.otpcode=%s" % code, "root.sign.encrypt=0",
                    "root.sign.permission=%d" % permission, "root.sign.backupmode=0"]))
    return _unauthorized()


def _list_reply(name):
    if name in ("file", "file_continue"):
        with LOCK:
            names = recordings("event" if name == "file" else "continue")
            return reply_lines(["root.file.evtlist=" + "+".join(names)])
    if name not in LISTS:
        return None
    group, keys = LISTS[name]
    return reply_lines(group_lines(group, keys))


def basic_handler(req):
    pairs = _pairs(req.query)
    if len(pairs) == 1 and pairs[0][0] == "root.action.list":
        body = _list_reply(pairs[0][1])
        return http_part.Response(body) if body is not None else http_part.Response("Unknown group", 404, "Not Found")
    if not pairs or pairs[0][0] != "root.sign.otpcode":
        return _unauthorized()
    with LOCK:
        if pairs[0][1] not in SESSIONS:
            return _unauthorized()
        # The last signed request as it arrived (unmasked: the tests compare it with what was sent).
        STATE["request"] = req.target
        if len(pairs) == 1:
            return http_part.Response("OK")
        return http_part.Response(reply_lines(apply_setters(pairs[1:])))


# Keys that setters send under another name than the list reply uses.
_ALIASES = {("osd", "dtpos"): "datetimepos"}
# Commands that act instead of being stored; the latest of each is kept in STATE for the tests.
_COMMANDS = {("ptz", "zoom"), ("ptz", "focus"), ("ptz", "onetimeafs"), ("alarmio", "teststart"),
             ("alarmio", "teststop")}
STATE = {}


def _decode_password(value):
    """The account setters send the password Base64-encoded twice."""
    try:
        return base64.b64decode(base64.b64decode(value, validate=True), validate=True).decode("utf-8")
    except (ValueError, UnicodeDecodeError):
        return None


def _command(group, key, value):
    """Acts on a command key; True when it was one."""
    if group == "account" and key == "logout":
        SESSIONS.discard(value)
    elif group == "account" and key in ("adpw", "oppw", "vipw"):
        password = _decode_password(value)
        if password is not None:
            ACCOUNTS[key[:2]][1] = password
    elif group == "cmd" and key in ("delfile", "delfile_continue"):
        delete_recording("event" if key == "delfile" else "continue", value)
    elif group == "cmd" and key == "sdcard" and value == "format":
        for kind in FILES:
            for name in recordings(kind):
                delete_recording(kind, name)
        STORE["cmd"]["sdfreesize"] = STORE["cmd"]["sdtotalsize"]
    elif group == "cmd" and key == "factory" and value == "default":
        for name, values in copy.deepcopy(_DEFAULTS).items():
            STORE[name] = values
        for account, defaults in _DEFAULT_ACCOUNTS.items():
            ACCOUNTS[account] = list(defaults)
    elif (group, key) in _COMMANDS:
        STATE["%s.%s" % (group, key)] = value
    else:
        return False
    return True


def apply_setters(pairs):
    """Writes root.<group>.<key>=<value> pairs into the store (keys the group has, and the commands);
    returns the lines to answer with."""
    lines = []
    with LOCK:
        for key, value in pairs:
            parts = key.split(".")
            if len(parts) != 3 or parts[0] != "root" or parts[1] not in STORE:
                continue
            group, name = parts[1], _ALIASES.get((parts[1], parts[2]), parts[2])
            if _command(group, name, value):
                STATE["last"] = key
                continue
            if name not in STORE[group]:
                continue
            STORE[group][name] = value
            lines.append("root.%s.%s=%s" % (group, name, value))
    return lines


def _store_control(req):
    with LOCK:
        files = {kind: recordings(kind) for kind in FILES}
        return http_part.Response(json.dumps({"store": STORE, "files": files, "sessions": len(SESSIONS),
                                              "state": STATE}),
                                  content_type="application/json")


def _set_control(req):
    request_body = json.loads(req.body.decode("utf-8") or "{}")
    with LOCK:
        for group, values in request_body.get("store", {}).items():
            STORE.setdefault(group, OrderedDict()).update(values)
        for account, password in request_body.get("passwords", {}).items():
            ACCOUNTS[account][1] = password
        for kind, names in request_body.get("files", {}).items():
            FILES[kind] = list(names)
        if "otp_length" in request_body:
            OPTIONS["otp_length"] = int(request_body["otp_length"])
    return http_part.Response("ok")


def add_arguments(parser):
    parser.add_argument("--cgi-password", default="",
                        help="the administrator's password (seen in the process list: for tests only)")
    parser.add_argument("--cgi-password-file", default="",
                        help="a file (for its owner alone) whose first line is the administrator's password")


def _read_password_file(path):
    st = os.stat(path)
    if st.st_mode & (stat.S_IRWXG | stat.S_IRWXO):
        raise SystemExit("camsim: %s may be read by other users (chmod 600 it)" % path)
    with open(path, encoding="utf-8") as f:
        return f.readline().rstrip("\r\n")


def start(args, log):
    _sd["dir"] = getattr(args, "sd_dir", "") or ""
    password = args.cgi_password
    if args.cgi_password_file:
        password = _read_password_file(args.cgi_password_file)
    if password:
        ACCOUNTS["ad"][1] = password
        _DEFAULT_ACCOUNTS["ad"][1] = password
    return None


http_part.add_route("/Account.cgi", _logged(account_handler))
http_part.add_route("/Basic.cgi", _logged(basic_handler))
http_part.add_control("/_camsim/cgi/store", _store_control)
http_part.add_control("/_camsim/cgi/set", _set_control)
