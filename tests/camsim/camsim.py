#!/usr/bin/python3
"""Camera simulator: speaks the camera's protocols over real sockets on 127.0.0.1.

Parts:
  rtsp_part  - the RTSP streams (/h264, /hsub, /jpeg and the test mounts) through the GStreamer RTSP server
  cgi_part   - the camera's CGI (/Account.cgi, /Basic.cgi) over a settings store
  sd_part    - SD-card recording downloads (/SD/EVENT/, /SD/CONT/) with scripted faults
  update_part - the firmware upload (/appupdate.cgi): frames, checksums and counters checked
  http_part  - the camera's HTTP port: lenient request parsing, a route table, test scripting
Each part module offers add_arguments(parser) and start(args, log) (returning a stop function or
None); parts that answer HTTP paths register routes with http_part.add_route().

Prints "READY" on standard output once every part listens. Every request is logged, one line each, to
the file named by --log (secrets masked by the part that logs them).
Run with Debian's /usr/bin/python3, which has the GStreamer bindings.
"""
import argparse
import ctypes
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import camsim_log  # noqa: E402
import cgi_part  # noqa: E402
import http_part  # noqa: E402
import rtsp_part  # noqa: E402
import sd_part  # noqa: E402
import update_part  # noqa: E402

# Parts that serve routes on the HTTP port import http_part and call add_route() when imported;
# list them before http_part so that their routes exist when it starts.
PARTS = [rtsp_part, cgi_part, sd_part, update_part, http_part]


def _die_with_parent():
    # Set here rather than by the starter between fork and exec, where a thread-sanitizer build of
    # the starter cannot run code. A parent already gone means we were orphaned before this point.
    parent = os.getppid()
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    if os.getppid() != parent:
        sys.exit(0)


def main():
    parser = argparse.ArgumentParser(description="camera simulator")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--log", default="", help="request log file (default: standard error)")
    parser.add_argument("--die-with-parent", action="store_true",
                        help="end (SIGTERM) when the process that started the simulator ends")
    for part in PARTS:
        part.add_arguments(parser)
    args = parser.parse_args()
    if not args.host.startswith("127.") and args.host not in ("localhost", "::1"):
        parser.error("the simulator listens on loopback addresses only")

    if args.die_with_parent:
        _die_with_parent()

    log = camsim_log.RequestLog(args.log)
    stoppers = []
    for part in PARTS:
        stop = part.start(args, log)
        if stop:
            stoppers.append(stop)

    done = threading.Event()

    def on_signal(*_):
        done.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    print("READY", flush=True)
    while not done.wait(0.5):
        pass
    for stop in reversed(stoppers):
        try:
            stop()
        except Exception:  # noqa: BLE001 - shutting down anyway
            pass
    log.close()


if __name__ == "__main__":
    main()
