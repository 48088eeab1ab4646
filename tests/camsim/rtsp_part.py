"""RTSP streams through the GStreamer RTSP server.

Mounts:
  /h264   H.264 640x360 25 fps, G.711 A-law audio
  /hsub   H.264 320x180 15 fps, G.711 A-law audio
  /jpeg   MJPEG 640x360 15 fps, G.711 A-law audio
  /test/ulaw      H.264 with G.711 mu-law audio
  /test/twovideo  MJPEG then H.264 video, no audio
  /test/badaudio  H.264 with L16 audio (a codec the player does not play)
  /test/sdponly   H.264 whose parameter sets travel only in the session description
  /test/auth      H.264 behind basic authentication (--auth-user / --auth-password)
  /test/mpeg4     MPEG-4 Part 2 video read from --mpeg4-file (an AVI the test makes with ffmpeg), when given
  /test/big       H.264 at --big-size (default 1920x1080) 30 fps, for benchmarks
"""
import sys
import threading
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
gi.require_version("GstRtsp", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

_VIDEO_H264 = (
    "videotestsrc is-live=true pattern=ball ! video/x-raw,width={w},height={h},framerate={fps}/1 ! "
    "x264enc tune=zerolatency speed-preset=ultrafast sliced-threads=false key-int-max={fps} {extra}! {caps}"
    "rtph264pay name=pay{n} pt=96 config-interval={ci}"
)
_VIDEO_MJPEG = (
    "videotestsrc is-live=true pattern=smpte ! video/x-raw,format=I420,width={w},height={h},framerate={fps}/1 ! "
    "jpegenc quality=70 ! rtpjpegpay name=pay{n} pt=26"
)
_AUDIO = (
    "audiotestsrc is-live=true wave=sine freq=440 ! audio/x-raw,rate=8000,channels=1 ! {enc} ! "
    "{pay} name=pay{n} pt={pt}"
)


def h264(n, w, h, fps, ci=-1, sdp_only=False):
    return _VIDEO_H264.format(
        n=n, w=w, h=h, fps=fps, ci=0 if sdp_only else ci,
        # without repeated headers x264 puts the parameter sets only into the caps (and so the SDP)
        extra="option-string=repeat-headers=0 " if sdp_only else "",
        caps="video/x-h264,stream-format=avc,alignment=au ! " if sdp_only else "")


def mjpeg(n, w, h, fps):
    return _VIDEO_MJPEG.format(n=n, w=w, h=h, fps=fps)


def alaw(n):
    return _AUDIO.format(n=n, enc="alawenc", pay="rtppcmapay", pt=8)


def ulaw(n):
    return _AUDIO.format(n=n, enc="mulawenc", pay="rtppcmupay", pt=0)


def l16(n):
    return ("audiotestsrc is-live=true ! audio/x-raw,format=S16BE,rate=8000,channels=1 ! "
            "rtpL16pay name=pay%d pt=97" % n)


def mounts(args):
    bw, bh = (int(v) for v in args.big_size.split("x"))
    table = {
        "/h264": [h264(0, 640, 360, 25), alaw(1)],
        "/hsub": [h264(0, 320, 180, 15), alaw(1)],
        "/jpeg": [mjpeg(0, 640, 360, 15), alaw(1)],
        "/test/ulaw": [h264(0, 320, 180, 25), ulaw(1)],
        "/test/twovideo": [mjpeg(0, 320, 180, 15), h264(1, 320, 180, 15)],
        "/test/badaudio": [h264(0, 320, 180, 25), l16(1)],
        "/test/sdponly": [h264(0, 320, 180, 25, sdp_only=True)],
        "/test/auth": [h264(0, 320, 180, 25)],
        "/test/big": [h264(0, bw, bh, 30)],
    }
    if args.mpeg4_file:
        # A live MPEG-4 encoder branch gives the RTSP client no video here; a file made by ffmpeg does.
        table["/test/mpeg4"] = [
            "filesrc location=\"%s\" ! avidemux ! mpeg4videoparse config-interval=-1 ! "
            "rtpmp4vpay name=pay0 pt=96 config-interval=1" % args.mpeg4_file]
    return table


def add_arguments(parser):
    parser.add_argument("--rtsp-port", type=int, default=0, help="RTSP port (0: no RTSP)")
    parser.add_argument("--auth-user", default="webmaster")
    parser.add_argument("--auth-password", default="p@ss/w:rd")
    parser.add_argument("--big-size", default="1920x1080")
    parser.add_argument("--mpeg4-file", default="", help="MPEG-4 Part 2 AVI served at /test/mpeg4")


def _client_connected(log):
    def on_client(_server, client):
        # Over TCP the server would drop packets once a slow reader's send queue is full; the
        # simulator's TCP streams lose nothing, as the transport promises (the sender waits instead).
        client.set_property("drop-backlog", False)
        def on_request(_client, ctx, what):
            text = "%s %s" % (what, ctx.uri.get_request_uri() if ctx.uri else "")
            if what == "SETUP":
                res, value = ctx.request.get_header(GstRtsp.RTSPHeaderField.TRANSPORT, 0)
                if res == GstRtsp.RTSPResult.OK and value:
                    text += " transport=" + value
            log.write("RTSP", text)
        for sig, what in (("describe-request", "DESCRIBE"), ("setup-request", "SETUP"),
                          ("play-request", "PLAY"), ("teardown-request", "TEARDOWN")):
            client.connect(sig, on_request, what)
        client.connect("pre-play-request", _wait_for_segments)
    return on_client


def _wait_for_segments(_client, ctx):
    """Holds a PLAY until every stream of the media has seen its first segment. On a busy machine a
    live pipeline can be slower than the client, and the server aborts when it answers PLAY for a
    stream without one."""
    media = ctx.media
    if media is None:
        return GstRtsp.RTSPStatusCode.OK
    deadline = time.monotonic() + 10.0
    while time.monotonic() < deadline:
        ready = True
        for i in range(media.n_streams()):
            stream = media.get_stream(i)
            if stream is not None and stream.is_complete() and stream.is_sender():
                ok, _rate, _applied = stream.get_rates()
                ready = ready and ok
        if ready:
            break
        time.sleep(0.02)
    if not ready:
        sys.stderr.write("camsim: PLAY answered before every stream ran\n")
    return GstRtsp.RTSPStatusCode.OK


def _refuse_seeking(_pad, info):
    query = info.get_query()
    if query is not None and query.type == Gst.QueryType.SEEKING:
        return Gst.PadProbeReturn.HANDLED  # answered as created: not seekable
    return Gst.PadProbeReturn.OK


def _not_seekable(_factory, media):
    """A camera's stream cannot be sought. Were the media seekable, the server would answer a PLAY
    with a range by a flushing seek, which drops every stream's segment, and then read the streams'
    rates before a live stream has pushed the next one (the server aborts on that)."""
    bin_ = media.get_element()
    n = 0
    while (pay := bin_.get_by_name("pay%d" % n)) is not None:
        pay.get_static_pad("src").add_probe(Gst.PadProbeType.QUERY_UPSTREAM, _refuse_seeking)
        n += 1


class _MountAuth(GstRtspServer.RTSPAuth):
    """Basic authentication for the protected mount only; every other mount takes the default
    (anonymous) token."""

    def __init__(self, expected):
        super().__init__()
        self._expected = "Basic " + expected

    def do_authenticate(self, ctx):
        path = ctx.uri.abspath if ctx.uri else ""
        if path == "/test/auth" or path.startswith("/test/auth/"):
            res, value = ctx.request.get_header(GstRtsp.RTSPHeaderField.AUTHORIZATION, 0)
            if res != GstRtsp.RTSPResult.OK or value != self._expected:
                return False  # no token: the server answers 401 and asks for credentials
        return GstRtspServer.RTSPAuth.do_authenticate(self, ctx)


def _role(name):
    return Gst.Structure.from_string(
        "%s, media.factory.access=(boolean)true, media.factory.construct=(boolean)true" % name)[0]


def start(args, log):
    if not args.rtsp_port:
        return None
    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address(args.host)
    server.set_service(str(args.rtsp_port))

    # Open mounts take the anonymous role; /test/auth asks for a user name and password.
    basic = GstRtspServer.RTSPAuth.make_basic(args.auth_user, args.auth_password)
    auth = _MountAuth(basic)
    user_token = GstRtspServer.RTSPToken()
    user_token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, "user")
    auth.add_basic(basic, user_token)
    anon_token = GstRtspServer.RTSPToken()
    anon_token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, "anonymous")
    auth.set_default_token(anon_token)
    server.set_auth(auth)

    table = server.get_mount_points()
    for path, branches in mounts(args).items():
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch("( " + " ".join(branches) + " )")
        # every client gets its own pipeline: no client waits on another one's set-up or tear-down
        factory.set_shared(False)
        factory.set_protocols(GstRtsp.RTSPLowerTrans.UDP | GstRtsp.RTSPLowerTrans.TCP)
        factory.add_role_from_structure(_role("user"))
        if path != "/test/auth":
            factory.add_role_from_structure(_role("anonymous"))
        factory.connect("media-configure", _not_seekable)
        table.add_factory(path, factory)
    server.connect("client-connected", _client_connected(log))

    context = GLib.MainContext.default()
    loop = GLib.MainLoop(context)
    if server.attach(context) == 0:
        raise SystemExit("rtsp: cannot listen on %s:%d" % (args.host, args.rtsp_port))
    thread = threading.Thread(target=loop.run, daemon=True)
    thread.start()

    def stop():
        loop.quit()
        thread.join(2)
    return stop
