#!/usr/bin/env bash
# Sets up, builds, starts the bundled database server (127.0.0.1:9393), creates the demo
# database "data_lumbarapos" with sample data when it is missing, and starts the program.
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

if [ -x "$BUILD/src/app/lumbarapos" ]; then
  exec "$BUILD/src/app/lumbarapos" "$@"
fi
echo "run.sh: the database server is running on 127.0.0.1:9393 (user root, password tulip27) with the"
echo "        database data_lumbarapos; the program itself is not built yet. Stop the server with:"
echo "        scripts/dbserver.sh stop"
