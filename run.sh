#!/usr/bin/env bash
# Sets up, builds, starts the bundled database server (127.0.0.1:9393), creates the demo
# database "data_lumbarapos" with sample data when it is missing, points the program at it
# when it has no settings yet, and starts the program (log in as "admin", empty password).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
BUILD="${LUMBARA_BUILD_DIR:-$PWD/build}"

scripts/setup-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD"
scripts/dbserver.sh start

admin=("$BUILD/src/tools/lumbara-admin" --host 127.0.0.1 --port "${LUMBARA_PORT:-9393}" --user root
       --password tulip27 --database data_lumbarapos)
status=0
"${admin[@]}" check >/dev/null 2>&1 || status=$?
if [ "$status" -eq 3 ]; then
  "${admin[@]}" create --sample
elif [ "$status" -ne 0 ]; then
  "${admin[@]}" check
fi

# The program reads its connection from setting.ini beside it; a first run points it at the
# bundled server (written by the program's own settings writer, so the password is stored the
# way the program reads it). An existing file is left alone: it may name another server.
app="$BUILD/src/app/lumbarapos"
if [ ! -f "$BUILD/src/app/setting.ini" ]; then
  "${admin[@]}" --write-settings "$BUILD/src/app/setting.ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: everything is ready, but this session has no display to show the program on."
  echo "        On a machine without a screen, run it on a virtual display:  xvfb-run -a ./run.sh"
  echo "        The database server keeps running (stop it with: scripts/dbserver.sh stop)."
  exit 0
fi
exec "$app" "$@"
