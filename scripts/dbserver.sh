#!/usr/bin/env bash
# The bundled MariaDB server of Lumbara POS: start | stop | status.
#
#   LUMBARA_DATA  data folder (default: var/mysql under the project)
#   LUMBARA_PORT  TCP port (default 9393)
#   LUMBARA_BIND  bind address (default 127.0.0.1; 0.0.0.0 lets other workstations connect)
#   LUMBARA_BUFFER_POOL  memory for cached data and indexes (default 256M; a large shop's
#                 server does better with its stock card in memory, e.g. 1G)
#   LUMBARA_SERVER_FAST=1  for throwaway test and benchmark servers only: commits are not
#                 flushed to disk one by one (a power cut may lose the last second of work)
#
# The first start initialises the data folder and gives root the password "tulip27".
# stop ends only the server this folder's pid file names.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DATA="${LUMBARA_DATA:-$ROOT/var/mysql}"
PORT="${LUMBARA_PORT:-9393}"
BIND="${LUMBARA_BIND:-127.0.0.1}"
PASSWORD="tulip27"
PIDFILE="$DATA/mariadbd.pid"
LOGFILE="$DATA/mariadbd.err"
SOCKET="$DATA/mariadbd.sock"
# Unix socket paths are limited to about 107 bytes.
if [ ${#SOCKET} -gt 100 ]; then
  SOCKET="/tmp/lumbara-mariadbd-$PORT.sock"
fi

# Settings shared by the initialisation and every start. Table names are compared without
# regard to case because some statements write them with capitals.
SERVER_OPTS=(
  --no-defaults
  --datadir="$DATA"
  --lower-case-table-names=1
  --character-set-server=utf8
  --collation-server=utf8_general_ci
)
RUN_OPTS=(
  --port="$PORT"
  --bind-address="$BIND"
  --socket="$SOCKET"
  --pid-file="$PIDFILE"
  --log-error="$LOGFILE"
  --skip-name-resolve
  --skip-log-bin
  --max-allowed-packet=64M
  --innodb-buffer-pool-size="${LUMBARA_BUFFER_POOL:-256M}"
)
# A shop's server is durable: a committed sale is on disk before the program says it is saved,
# and a page half-written at a power cut is repaired from the doublewrite buffer.
if [ "${LUMBARA_SERVER_FAST:-0}" = 1 ]; then
  RUN_OPTS+=(--innodb-flush-log-at-trx-commit=2 --innodb-doublewrite=0)
else
  RUN_OPTS+=(--innodb-flush-log-at-trx-commit=1 --innodb-doublewrite=1)
fi
if [ "$(id -u)" -eq 0 ]; then
  SERVER_OPTS+=(--user=root)
fi

find_bin() {
  for b in "$@"; do
    if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return 0; fi
    for d in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
      if [ -x "$d/$b" ]; then echo "$d/$b"; return 0; fi
    done
  done
  echo "dbserver: none of '$*' found; run scripts/setup-deps.sh" >&2
  return 1
}

running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid
  pid="$(cat "$PIDFILE" 2>/dev/null || true)"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  # Make sure the pid still belongs to a database server, not a recycled number.
  grep -qE 'mariadbd|mysqld' "/proc/$pid/comm" 2>/dev/null || return 1
  echo "$pid"
}

client() {
  "$(find_bin mariadb mysql)" --no-defaults --protocol=socket --socket="$SOCKET" -uroot "$@"
}

wait_ready() {
  local admin
  admin="$(find_bin mariadb-admin mysqladmin)"
  for _ in $(seq 1 120); do
    if "$admin" --no-defaults --protocol=socket --socket="$SOCKET" -uroot -p"$PASSWORD" ping >/dev/null 2>&1 ||
       "$admin" --no-defaults --protocol=socket --socket="$SOCKET" -uroot ping >/dev/null 2>&1; then
      return 0
    fi
    if ! running_pid >/dev/null && [ $SECONDS -gt 5 ]; then
      # The process died while starting.
      if [ ! -f "$PIDFILE" ] && ! pgrep -f -- "--datadir=$DATA" >/dev/null 2>&1; then
        break
      fi
    fi
    sleep 0.5
  done
  echo "dbserver: the server did not answer; its log ($LOGFILE) says:" >&2
  tail -n 20 "$LOGFILE" >&2 || true
  return 1
}

do_start() {
  if pid="$(running_pid)"; then
    echo "dbserver: already running (pid $pid, port $PORT)"
    return 0
  fi
  local fresh=0
  mkdir -p "$DATA"
  if [ ! -d "$DATA/mysql" ]; then
    fresh=1
    echo "dbserver: initialising $DATA"
    "$(find_bin mariadb-install-db mysql_install_db)" "${SERVER_OPTS[@]}" \
      --auth-root-authentication-method=normal --skip-test-db >"$DATA/install.log" 2>&1 || {
        cat "$DATA/install.log" >&2
        exit 1
      }
  fi
  rm -f "$PIDFILE"
  SECONDS=0
  setsid "$(find_bin mariadbd mysqld)" "${SERVER_OPTS[@]}" "${RUN_OPTS[@]}" </dev/null >/dev/null 2>&1 &
  wait_ready
  if [ $fresh -eq 1 ]; then
    # Every root account the initialisation made (localhost, 127.0.0.1, ::1, the host name)
    # gets the password, and root may also come from other workstations.
    client -N -e "SELECT CONCAT('ALTER USER ', QUOTE(user), '@', QUOTE(host), ' IDENTIFIED BY ''$PASSWORD'';')
                  FROM mysql.user WHERE user = 'root' AND host IN ('localhost', '127.0.0.1', '::1')" | client
    client -p"$PASSWORD" <<SQL
CREATE USER IF NOT EXISTS 'root'@'%' IDENTIFIED BY '$PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  fi
  echo "dbserver: running on $BIND:$PORT (pid $(running_pid))"
}

do_stop() {
  local pid
  if ! pid="$(running_pid)"; then
    echo "dbserver: not running"
    return 0
  fi
  kill "$pid"
  for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || { echo "dbserver: stopped"; return 0; }
    sleep 0.5
  done
  echo "dbserver: server did not stop in time; killing it" >&2
  kill -9 "$pid" 2>/dev/null || true
}

case "${1:-}" in
  start) do_start ;;
  stop) do_stop ;;
  status)
    if pid="$(running_pid)"; then
      echo "dbserver: running (pid $pid, data $DATA)"
    else
      echo "dbserver: stopped (data $DATA)"
      exit 3
    fi
    ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
