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

# Seeds: small recordings from the ffmpeg tool (with and without an index) and a small package.
seeds="$out/seeds"
rm -rf "$seeds" "$out/corpus-avi" "$out/corpus-package"
mkdir -p "$seeds/avi" "$seeds/package" "$out/corpus-avi" "$out/corpus-package"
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

status=0
run() {
  local exe=$1 corpus=$2 seed=$3
  echo "== fuzz $(basename "$exe") for ${seconds}s"
  "$exe" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$out/" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    "$corpus" "$seed" 2>&1 | tail -n 12 || status=1
}
run "$out/avi_fuzz" "$out/corpus-avi" "$seeds/avi"
run "$out/package_fuzz" "$out/corpus-package" "$seeds/package"
exit $status
