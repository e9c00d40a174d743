#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: packages
# already present are skipped, and apt-get update runs at most once per call.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config
  # user interface, printing
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite qt6-qpa-plugins
  libgl-dev
  # database client and the bundled server with its command-line clients (backup and restore
  # run mariadb-dump and mariadb, from mariadb-client)
  libmariadb-dev mariadb-server mariadb-client
  # the local test cluster (scripts/galera.sh): replication library and its state transfer
  galera-4 rsync
  # backup container
  zlib1g-dev
  # report templates, spreadsheets, parked sales
  libkainjow-mustache-dev libfreexl-dev libzip-dev libxlsxwriter-dev libsqlite3-dev
  # tests, screenshots, benchmarks, the format check
  clang-format libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-apps imagemagick
  fonts-dejavu-core
  # the tests' PDF printer, and reading what it printed
  cups printer-driver-cups-pdf poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Restores load dumps through the client's --sandbox mode (MariaDB 10.11.8 and later).
check_client() {
  if command -v mariadb >/dev/null 2>&1 && ! mariadb --help 2>/dev/null | grep -q -- '--sandbox'; then
    echo "setup-deps: warning: this mariadb client has no --sandbox mode; restores need MariaDB 10.11.8 or later" >&2
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  check_client
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
check_client
