#!/usr/bin/env bash
# Sets up, builds, starts the bundled database server (127.0.0.1:9393) and the program.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
BUILD="${LUMBARA_BUILD_DIR:-$PWD/build}"

scripts/setup-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD"
scripts/dbserver.sh start

if [ -x "$BUILD/src/app/lumbarapos" ]; then
  exec "$BUILD/src/app/lumbarapos" "$@"
fi
echo "run.sh: the database server is running on 127.0.0.1:9393 (user root, password tulip27);"
echo "        the program itself is not built yet. Stop the server with: scripts/dbserver.sh stop"
