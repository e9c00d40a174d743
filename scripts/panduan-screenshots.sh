#!/usr/bin/env bash
# Takes the pictures of the user guide (docs/panduan/img/*.png) again from the real screens:
# builds lumbara-admin and lumbara-panduan-shots, starts a throwaway database server, creates the
# demo shop in it as run.sh does, and runs the tool on a virtual display. The tool logs in as
# admin, goes through the flows the guide explains (new goods, a purchase, the till, a sale on
# credit and its receipt, a stock count, a backup) and saves each screen; the server, its data
# and the backup it made are thrown away afterwards. Exits non-zero when a screen could not be
# reached or showed a warning.
#   scripts/panduan-screenshots.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT="$(pwd)"
BUILD="${LUMBARA_BUILD_DIR:-$ROOT/build}"

scripts/setup-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target lumbara-admin lumbara-panduan-shots

# A throwaway server, stopped and removed whatever happens (its cleanup runs from our own).
source scripts/throwaway-server.sh
WORK="$(mktemp -d /tmp/lumbara-panduan.XXXXXX)"
trap 'rm -rf "$WORK"; cleanup' EXIT

"$BUILD/src/tools/lumbara-admin" --host 127.0.0.1 --port "$LUMBARA_TEST_PORT" --user root \
  --password tulip27 --database data_lumbarapos create --sample

mkdir -p "$WORK/backup"
# 1280 x 720: the program fills the screen, and the pictures stay readable when shown smaller.
LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x720x24" \
  "$BUILD/src/tools/lumbara-panduan-shots" --host 127.0.0.1 --port "$LUMBARA_TEST_PORT" \
  --user root --password tulip27 --database data_lumbarapos \
  --guide "$ROOT/docs/panduan" --backup-folder "$WORK/backup"
