"""Makes a camera's SD card for the simulator: a few short recordings under <dir>/EVENT and <dir>/CONT,
named by the time they stand for (YYYYMMDD-HHMMSS.avi, local time, within the last hours), in the AVI
layout the camera writes: H.264 (baseline, no B-frames) or MJPEG video with G.711 audio (A-law or
µ-law, 8 kHz mono), an idx1 index. Made with ffmpeg; the encodes run side by side.

    /usr/bin/python3 tests/camsim/make_recordings.py DIR

Prints one line per recording ("EVENT/20261226-193000.avi") and exits 0 when all were made.
"""
import datetime
import os
import subprocess
import sys

# (folder, minutes before now, video, seconds, audio)
RECORDINGS = [
    ("EVENT", 50, "h264", 4, "pcm_mulaw"),
    ("EVENT", 35, "mjpeg", 3, "pcm_alaw"),
    ("EVENT", 10, "h264", 3, "pcm_alaw"),
    ("CONT", 120, "h264", 5, "pcm_mulaw"),
    ("CONT", 60, "mjpeg", 4, "pcm_mulaw"),
]

VIDEO = {
    "h264": ["testsrc=size=320x240:rate=25", ["-c:v", "libx264", "-profile:v", "baseline", "-g", "25", "-bf", "0",
                                              "-pix_fmt", "yuv420p"]],
    "mjpeg": ["testsrc=size=320x240:rate=10", ["-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p"]],
}


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = sys.argv[1]
    now = datetime.datetime.now().replace(microsecond=0)
    jobs = []
    for folder, minutes, video, seconds, audio in RECORDINGS:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        name = (now - datetime.timedelta(minutes=minutes)).strftime("%Y%m%d-%H%M%S") + ".avi"
        source, codec = VIDEO[video]
        out = os.path.join(root, folder, name)
        args = ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-f", "lavfi",
                "-i", "sine=frequency=440:sample_rate=8000", "-t", str(seconds), "-map", "0:v", "-map", "1:a",
                *codec, "-c:a", audio, "-ar", "8000", "-ac", "1", "-f", "avi", out]
        jobs.append((folder + "/" + name, subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)))
    ok = True
    for label, proc in jobs:
        _, err = proc.communicate(timeout=120)
        if proc.returncode != 0:
            ok = False
            try:
                os.remove(os.path.join(root, label))  # nothing half-made is listed
            except OSError:
                pass
            print("make_recordings: %s failed: %s" % (label, err.decode("utf-8", "replace").strip()), file=sys.stderr)
        else:
            print(label)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
