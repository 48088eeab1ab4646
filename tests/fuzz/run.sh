#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for a bounded time from a small seed corpus. Usage: tests/fuzz/run.sh [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
seconds=${1:-30}
out="$root/build/fuzz"
mkdir -p "$out"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src")
clang++ "${flags[@]}" tests/fuzz/AviFileReaderFuzz.cpp src/recordings/AviFileReader.cpp src/net/StreamPacket.cpp \
  -o "$out/avi_fuzz"
clang++ "${flags[@]}" tests/fuzz/UpdatePackageFuzz.cpp src/update/NRUpdaterPackage.cpp -o "$out/package_fuzz"
# The camera's replies: the reply format and the settings parsers, with Qt's text types (Qt wants PIC).
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core)"
clang++ "${flags[@]}" -fPIC tests/fuzz/CgiReplyFuzz.cpp src/cgi/CgiParsers.cpp src/cgi/CgiRequest.cpp \
  src/cgi/CapabilityGlobals.cpp src/platform/Text.cpp "${qt[@]}" -o "$out/reply_fuzz"

# Seeds: small recordings from the ffmpeg tool (with and without an index) and a small package.
seeds="$out/seeds"
rm -rf "$seeds" "$out/corpus-avi" "$out/corpus-package" "$out/corpus-reply"
mkdir -p "$seeds/avi" "$seeds/package" "$seeds/reply" "$out/corpus-avi" "$out/corpus-package" "$out/corpus-reply"
common=(-loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=sample_rate=8000 -t 0.3
        -map 0:v -map 1:a -ar 8000 -ac 1 -fflags +bitexact -flags:v +bitexact)
ffmpeg "${common[@]}" -c:v libx264 -profile:v baseline -bf 0 -pix_fmt yuv420p -c:a pcm_mulaw "$seeds/avi/h264.avi"
ffmpeg "${common[@]}" -c:v mjpeg -pix_fmt yuvj420p -c:a pcm_alaw "$seeds/avi/mjpeg.avi"
ffmpeg "${common[@]}" -c:v libx264 -profile:v baseline -bf 0 -pix_fmt yuv420p -c:a pcm_mulaw -f avi - \
  > "$seeds/avi/noidx.avi"
/usr/bin/python3 - "$seeds/package/two.bin" <<'PY'
import struct, sys
def head(name, off, size):
    return name.ljust(60, b"\0") + struct.pack("<III", off, size, 0) + b"\x5a" * 20
a, b = b"A" * 3000, b"B" * 77
data = head(b"kernel.img", 276, len(a)) + head(b"", 0, 0) + head(b"root.img", 276 + len(a), len(b)) + a + b
open(sys.argv[1], "wb").write(data)
PY

# Every list reply of the camera simulator's store, as the camera sends it, and one in UTF-16.
/usr/bin/python3 - "$seeds/reply" "$root/tests/camsim" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[2])
import cgi_part
for name in list(cgi_part.LISTS) + ["file"]:
    body = cgi_part._list_reply(name)
    if body is None:
        continue
    data = body.encode("utf-8") if isinstance(body, str) else body
    open(os.path.join(sys.argv[1], name), "wb").write(data)
    if name == "osd":
        open(os.path.join(sys.argv[1], name + "-utf16"), "wb").write(data.decode("utf-8").encode("utf-16-le"))
PY

status=0
run() {
  local exe=$1 corpus=$2 seed=$3
  echo "== fuzz $(basename "$exe") for ${seconds}s"
  "$exe" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$out/" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    "$corpus" "$seed" 2>&1 | tail -n 12 || status=1
}
run "$out/avi_fuzz" "$out/corpus-avi" "$seeds/avi"
run "$out/package_fuzz" "$out/corpus-package" "$seeds/package"
run "$out/reply_fuzz" "$out/corpus-reply" "$seeds/reply"
exit $status
