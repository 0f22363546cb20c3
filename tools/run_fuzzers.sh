#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a
# while on a seed corpus made from content/config.
#   tools/run_fuzzers.sh            about 20 s per target
#   FUZZ_SECONDS=300 tools/run_fuzzers.sh
#   FUZZ_BUILD_JOBS=6 tools/run_fuzzers.sh   (on a shared machine)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build=build/fuzz
sanitize="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DVIDHOUSE_BUILD_FUZZ=ON -DVIDHOUSE_BUILD_TESTS=OFF -DVIDHOUSE_BUILD_BENCH=OFF -DVIDHOUSE_BUILD_CONTENT=OFF \
  >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzz_record_reader fuzz_table_reader \
  fuzz_skeleton_reader fuzz_server_request fuzz_percent_unescape fuzz_auth_code

corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus/record_reader" "$corpus/table_reader" "$corpus/skeleton_reader"
cp fuzz/seeds/skeleton/*.json "$corpus/skeleton_reader/"
# The packed sample skeletons, when the content tree has them.
find content/packages -path '*/skeletons/*.json' -exec cp {} "$corpus/skeleton_reader/" \; 2>/dev/null || true
cp fuzz/seeds/*.json "$corpus/record_reader/"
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

# Server requests: the first byte picks the request (the order of the
# target list in fuzz/server_request_fuzz.cpp), the rest is the body.
mkdir -p "$corpus/server_request" "$corpus/percent_unescape" "$corpus/auth_code"
seed() { printf '%b' "$2" > "$corpus/$1/$3"; }
seed server_request '\x00{"CustomId":"abc","CreateAccount":true}' login
seed server_request '\x03{"Data":{"Global_Data":"{\\"Version\\":2}"}}' update
seed server_request '\x04{"Keys":["Global_Data"]}' read
seed server_request '\x08{"FunctionName":"GetServerTime","FunctionParameter":{"a":[1,2,{"b":null}]}}' script
seed server_request '\x09{"FunctionName":"GetServerTime","Entity":{"Id":"x"}}' entity
seed server_request '\x0b{"Keys":["Worlds"],"ConfigVersion":1}' configs
seed server_request '\x0c{}' migrate
seed percent_unescape '%7b%22Name%22%3a%22a%20b%22%7d' body
seed percent_unescape 'plain%zz%' bad
seed auth_code 'psc1.acct-1.1800000000.0123456789abcdef0123456789abcdef.00' code
# Issued at INT64_MIN, signed correctly.
seed auth_code '\x00\x00\x00\x00\x00\x00\x00\x80acct-1' signed

export VIDHOUSE_SOURCE_DIR="$PWD"
status=0
for target in record_reader table_reader skeleton_reader server_request percent_unescape auth_code; do
  echo "fuzz: $target for ${seconds}s"
  mkdir -p "$build/artifacts/$target"
  if ! "$build/fuzz/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len=65536 \
      -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 >"$build/$target.log" 2>&1; then
    echo "fuzz: $target found a failure (see $build/$target.log and $build/artifacts/$target/)"
    tail -40 "$build/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$target.log" || true
  fi
done
exit $status
