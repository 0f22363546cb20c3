#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a
# while on a seed corpus made from content/config, the sample content and
# the seeds in fuzz/seeds.
#   tools/run_fuzzers.sh            about 20 s per target
#   FUZZ_SECONDS=300 tools/run_fuzzers.sh      the longer run
#   FUZZ_TARGETS="client_reply" tools/run_fuzzers.sh   only some targets
#   FUZZ_JOBS=6 tools/run_fuzzers.sh   build jobs (on a shared machine)
# Each target's inputs may be as long as its reader's own cap (the table
# below), and the corpus holds inputs near that cap, so large inputs are tried.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build=build/fuzz
sanitize="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"

# target -> the longest input: the cap its reader or channel puts on what it reads.
MiB=$((1 << 20))
declare -A max_len=(
  [record_reader]=$((8 * MiB))         # records arrive in replies (the client's 8 MiB cap)
  [table_reader]=$((8 * MiB + 1))
  [skeleton_reader]=$((4 * MiB))       # SkeletonLimits::MaxBytes
  [server_request]=$((4 * MiB + 1))    # ServerSettings::MaxBodyBytes, after the pick byte
  [server_function]=$((4 * MiB + 64))  # the body cap, after the name line
  [server_route]=$((4 * MiB + 8192))   # a request line of up to 8 KiB and a body
  [server_http]=$((4 * MiB + 65536))   # headers and the largest body
  [percent_unescape]=$((4 * MiB))
  [auth_code]=4096                     # codes over 300 bytes are refused unread
  [client_reply]=$((8 * MiB + 1))      # HttpRequest::DefaultMaxReplyBytes
  [client_items_reply]=$((8 * MiB + 1))
  [client_http]=$((8 * MiB + 65536))
  [content_manifest]=$((8 * MiB + 1))
  [package_file]=$((16 * MiB + 1))     # a package index may be 16 MiB
  [wav_decoder]=$((16 * MiB))          # a sound is a package asset
  [log_collector]=$((1 * MiB + 1))     # LogCollectorSettings::MaxBodyBytes
  [debug_console]=$((1 * MiB))
  [deep_link]=65536
)
all_targets=(record_reader table_reader skeleton_reader server_request server_function server_route server_http
             percent_unescape auth_code client_reply client_items_reply client_http content_manifest package_file
             wav_decoder log_collector debug_console deep_link)
read -r -a targets <<< "${FUZZ_TARGETS:-${all_targets[*]}}"

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DVIDHOUSE_BUILD_FUZZ=ON -DVIDHOUSE_BUILD_TESTS=OFF -DVIDHOUSE_BUILD_BENCH=OFF -DVIDHOUSE_BUILD_CONTENT=OFF \
  >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-${FUZZ_BUILD_JOBS:-$(nproc)}}" --target "${targets[@]/#/fuzz_}"

corpus="$build/corpus"
rm -rf "$corpus"
for target in "${all_targets[@]}"; do mkdir -p "$corpus/$target"; done
seed() { printf '%b' "$2" > "$corpus/$1/$3"; }

# Skeletons: the seeds, the sample skeletons, and one just under the reader's cap.
cp fuzz/seeds/skeleton/*.json "$corpus/skeleton_reader/"
find content/packages -path '*/skeletons/*.json' -exec cp {} "$corpus/skeleton_reader/" \; 2>/dev/null || true
python3 - "$corpus/skeleton_reader/largest.json" <<'PY'
import json, sys
slots = [{"Name": f"s{i}", "Bone": "root"} for i in range(256)]
atts = []
size = 0
while size < 4 * 1024 * 1024 - 16384:
    a = {"Slot": f"s{len(atts) % 256}", "Name": f"a{len(atts)}", "Sprite": "p"}
    atts.append(a)
    size += len(json.dumps(a, separators=(",", ":"))) + 1
doc = {"Bones": [{"Name": "root"}], "Slots": slots, "Skins": [{"Name": "default", "Attachments": atts}]}
open(sys.argv[1], "w").write(json.dumps(doc, separators=(",", ":")))
PY
cp fuzz/seeds/*.json "$corpus/record_reader/"
for f in fuzz/seeds/records/*.json; do
  if [ -f "$f" ]; then cp "$f" "$corpus/record_reader/"; fi
done
# The client's readers: the first byte picks the reader, the rest is a reply as the backend sends it.
for f in fuzz/seeds/replies/*; do
  if [ ! -f "$f" ]; then continue; fi
  base=$(basename "$f")
  for pick in 0 1 2 3 4 5; do { printf "\\x0$pick"; cat "$f"; } > "$corpus/client_reply/$pick-$base"; done
done
seed client_items_reply '\x00{"Inventory":[{"ItemId":"main_card_1","ItemInstanceId":"i1","RemainingUses":2,"CustomData":{"Rank":"1"}}],"Currencies":{"HA":5}}' inventory
seed client_items_reply '\x01{"Items":[{"ItemId":"tw1","ItemClass":"Timewarp","CustomData":"{\\"TimewarpTime\\":3600}"}]}' catalog
seed client_items_reply '\x02{"ItemGrantResults":[{"ItemId":"main_card_1","ItemInstanceId":"i1"}],"Currencies":{"HA":5}}' grant
seed client_items_reply '\x80"{\\"Success\\":true,\\"ErrorString\\":\\"\\",\\"ShouldClientReload\\":false,\\"Payload\\":{\\"Inventory\\":[]}}"' envelope
for f in fuzz/seeds/manifests/*; do
  if [ -f "$f" ]; then { printf '\x00'; cat "$f"; } > "$corpus/content_manifest/m-$(basename "$f")"; fi
done
for f in fuzz/seeds/listings/*; do
  if [ -f "$f" ]; then { printf '\x01'; cat "$f"; } > "$corpus/content_manifest/l-$(basename "$f")"; fi
done
# Packages and PNGs: the built content when there is some, else the source art.
for f in build/ci/content-out/*/*/*; do
  if [ -f "$f" ] && [ "$(stat -c %s "$f")" -lt 1048576 ]; then
    { printf '\x00'; cat "$f"; } > "$corpus/package_file/p-$(basename "$f")"
  fi
done
find content/packages -name '*.png' -size -64k | head -20 | while read -r f; do
  { printf '\x01'; cat "$f"; } > "$corpus/package_file/i-$(basename "$f")"
done
# Sounds: the sample's own, when the content tree has them, and a tiny one.
find content/packages -name '*.wav' -size -256k | head -10 | while read -r f; do cp "$f" "$corpus/wav_decoder/"; done
seed wav_decoder 'RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x08\x00\x00\x00\x00\x00\xff\x7f\x00\x80\x01\x00' tiny
# The table reader's first byte picks the table (the order of the key list).
keys=(DailyDeals Events GameSettings GeneratorSlots Leaderboards Managers Missions Stores Tutorial UpdateConfigs
      Worlds PrestigeDropRates ConfigVersion Prestiges Costs WorldPrestige BundleData SubRewards)
# Seeds are the sample tables in compact form, long sheets cut to their first rows.
for i in "${!keys[@]}"; do
  table="content/config/tables/${keys[$i]}.json"
  [ -f "$table" ] || continue
  { printf "\\x$(printf '%02x' "$i")"
    python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
sys.stdout.write(json.dumps(d[:40] if isinstance(d, list) else d, separators=(",", ":")))' "$table"
  } > "$corpus/table_reader/${keys[$i]}"
done

# Server requests over HTTP: the first byte picks the request (the order of
# the target list in fuzz/server_request_fuzz.cpp), the rest is the body.
seed server_request '\x00{"CustomId":"abc","CreateAccount":true}' login
seed server_request '\x03{"Data":{"Global_Data":"{\\"Version\\":2}"}}' update
seed server_request '\x04{"Keys":["Global_Data"]}' read
seed server_request '\x08{"FunctionName":"GetServerTime","FunctionParameter":{"a":[1,2,{"b":null}]}}' script
seed server_request '\x09{"FunctionName":"GetServerTime","Entity":{"Id":"x"}}' entity
seed server_request '\x0b{"Keys":["Worlds"],"ConfigVersion":1}' configs
seed server_request '\x0c{}' migrate
# Every registered function and client request: the target writes one seed per name.
export VIDHOUSE_SOURCE_DIR="$PWD"
if [[ " ${targets[*]} " == *" server_function "* ]]; then
  FUZZ_SEED_DIR="$corpus/server_function" "$build/fuzz/fuzz_server_function" -runs=0 "$corpus/server_function" \
    >"$build/server_function-seeds.log" 2>&1 || true
fi
seed server_route 'GET /content/1.0/linux/common' package
seed server_route 'GET /content/../secret' climb
seed server_route 'GET /?list-type=2&prefix=content/1.0/&max-keys=2' listing
seed server_http 'POST /api/GetServerTime HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}' function
seed server_http 'POST /Client/LoginWithCustomID HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{"Cus\r\n0\r\n\r\n' chunked
seed server_http 'GET /content/1.0/linux/common HTTP/1.1\r\nRange: bytes=0-3\r\n\r\nGET / HTTP/1.1\r\n\r\n' pipelined
seed client_http 'HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok' sized
seed client_http 'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n' chunked
seed client_http 'HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n{"code":400}' closed
seed log_collector '\x00{"Level":"Error","message":"m","counter":1}\n{"Level":"Log"}\n' upload
seed log_collector '\x01{"Level":"Warning","message":"datagram"}' datagram
seed debug_console 'GET /object/list.json HTTP/1.1\r\nHost: x\r\n\r\n' objects
seed debug_console 'POST /echo/abc HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz' echo
seed deep_link '\x01vidhouse://open?room=3\n{"campaign":"<b>x</b>"}' link
seed percent_unescape '%7b%22Name%22%3a%22a%20b%22%7d' body
seed percent_unescape 'plain%zz%' bad
seed auth_code 'psc1.acct-1.1800000000.0123456789abcdef0123456789abcdef.00' code
# Issued at INT64_MIN, signed correctly.
seed auth_code '\x00\x00\x00\x00\x00\x00\x00\x80acct-1' signed

status=0
for target in "${targets[@]}"; do
  echo "fuzz: $target for ${seconds}s (inputs up to ${max_len[$target]} bytes)"
  mkdir -p "$build/artifacts/$target"
  # -rss_limit_mb: the largest inputs, copied a few times by the readers, under ASan.
  if ! "$build/fuzz/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
      -rss_limit_mb=4096 -timeout=30 -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 \
      >"$build/$target.log" 2>&1; then
    echo "fuzz: $target found a failure (see $build/$target.log and $build/artifacts/$target/)"
    tail -40 "$build/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$target.log" || true
  fi
done
exit $status
