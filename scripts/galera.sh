#!/usr/bin/env bash
# A local three-node Galera test cluster for Lumbara POS (the role dbserver.sh plays for one
# server): start | stop | status | start-node N | stop-node N | kill-node N.
#
#   LUMBARA_GALERA_DATA  folder holding node1, node2, node3 (default: var/galera under the project)
#   LUMBARA_GALERA_PORT  base of the client ports: node N listens on base+N (default 9500: 9501-9503)
#   LUMBARA_GALERA_GROUP base of the group ports: node N on base+N (default 4600: 4601-4603);
#                        state transfers use base+100+N (+10, +20 on a retry) and base+200+N
#
# Every node has user "root" with password "tulip27", like the bundled server. The first node
# starts a new cluster when no node is running; the others join it and copy its data (rsync).
# A shop runs its cluster on separate machines: see the README.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BASE_DIR="${LUMBARA_GALERA_DATA:-$ROOT/var/galera}"
PORT_BASE="${LUMBARA_GALERA_PORT:-9500}"
GROUP_BASE="${LUMBARA_GALERA_GROUP:-4600}"
PASSWORD="tulip27"
NODES=(1 2 3)
# Run as root, the state transfer's rsync daemon drops to "nobody" and cannot give the copied
# files their owner; the nodes run as the server's own user instead, owning their folders.
RUN_AS=""
if [ "$(id -u)" -eq 0 ]; then
  RUN_AS="$(id -un mysql 2>/dev/null || echo nobody)"
fi

find_bin() {
  for b in "$@"; do
    if command -v "$b" >/dev/null 2>&1; then command -v "$b"; return 0; fi
    for d in /usr/sbin /usr/bin /usr/local/sbin /usr/local/bin; do
      if [ -x "$d/$b" ]; then echo "$d/$b"; return 0; fi
    done
  done
  echo "galera: none of '$*' found; run scripts/setup-deps.sh" >&2
  return 1
}

provider() {
  for p in /usr/lib/galera/libgalera_smm.so /usr/lib/libgalera_smm.so /usr/lib64/galera-4/libgalera_smm.so; do
    [ -f "$p" ] && { echo "$p"; return 0; }
  done
  echo "galera: the Galera library (package galera-4) is missing; run scripts/setup-deps.sh" >&2
  return 1
}

data() { echo "$BASE_DIR/node$1"; }
port() { echo $((PORT_BASE + $1)); }
# Inside the node's folder, which its user owns; Unix socket paths are limited to about 107 bytes.
socket() {
  local s
  s="$(data "$1")/mariadbd.sock"
  [ ${#s} -gt 100 ] && s="/tmp/lumbara-galera-$(id -u)-$(port "$1").sock"
  echo "$s"
}
pidfile() { echo "$(data "$1")/mariadbd.pid"; }

cluster_address() {
  local list=() i
  for i in "${NODES[@]}"; do list+=("127.0.0.1:$((GROUP_BASE + i))"); done
  local IFS=,
  echo "gcomm://${list[*]}"
}

running_pid() {
  local f pid
  f="$(pidfile "$1")"
  [ -f "$f" ] || return 1
  pid="$(cat "$f" 2>/dev/null || true)"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  grep -qE 'mariadbd|mysqld' "/proc/$pid/comm" 2>/dev/null || return 1
  echo "$pid"
}

any_running() {
  local i
  for i in "${NODES[@]}"; do running_pid "$i" >/dev/null && return 0; done
  return 1
}

client() {
  local n="$1"
  shift
  "$(find_bin mariadb mysql)" --no-defaults --protocol=socket --socket="$(socket "$n")" -uroot "$@"
}

# The node answers and has caught up with the cluster (a joiner of a busy cluster may need a few
# minutes: it waits for the others to let it in, then copies their data).
wait_synced() {
  local n="$1" pid="${2:-}" state i
  for i in $(seq 1 600); do
    state="$(client "$n" -p"$PASSWORD" -N -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null ||
             client "$n" -N -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null || true)"
    case "$state" in *Synced*) return 0 ;; esac
    # The server writes its pid file only once it has joined: watch the process started.
    if [ -n "$pid" ]; then
      kill -0 "$pid" 2>/dev/null || break
    elif ! running_pid "$n" >/dev/null && [ $SECONDS -gt 10 ]; then
      break
    fi
    sleep 0.5
  done
  echo "galera: node $n did not reach Synced; its log says:" >&2
  # The state transfer's own messages tell why a joiner gave up; the last lines only say it did.
  grep -E '\[ERROR\]|WSREP_SST|\[Warning\] WSREP' "$(data "$n")/mariadbd.err" 2>/dev/null | tail -n 40 |
    cut -c1-300 >&2 || true
  return 1
}

start_node() {
  local n="$1" dir pid bootstrap=()
  dir="$(data "$n")"
  if pid="$(running_pid "$n")"; then
    echo "galera: node $n already running (pid $pid, port $(port "$n"))"
    return 0
  fi
  mkdir -p "$dir"
  if [ -n "$RUN_AS" ]; then
    chmod a+x "$BASE_DIR"
    chown -R "$RUN_AS" "$dir"
  fi
  local fresh=0
  if ! any_running; then
    # The first node up starts the cluster: it needs its own data, and it is the one whose data
    # the cluster continues with (a local test cluster, so it may always be the one).
    if [ ! -d "$dir/mysql" ]; then
      fresh=1
      local as=()
      [ -n "$RUN_AS" ] && as=(--user="$RUN_AS")
      "$(find_bin mariadb-install-db mysql_install_db)" --no-defaults --datadir="$dir" \
        --lower-case-table-names=1 --auth-root-authentication-method=normal --skip-test-db "${as[@]}" \
        >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; exit 1; }
    fi
    [ -f "$dir/grastate.dat" ] && sed -i 's/^safe_to_bootstrap: 0/safe_to_bootstrap: 1/' "$dir/grastate.dat"
    bootstrap=(--wsrep-new-cluster)
  fi
  local opts=(
    --no-defaults --datadir="$dir" --port="$(port "$n")" --bind-address=127.0.0.1
    --socket="$(socket "$n")" --pid-file="$(pidfile "$n")" --log-error="$dir/mariadbd.err"
    --lower-case-table-names=1 --character-set-server=utf8 --collation-server=utf8_general_ci
    --skip-name-resolve --skip-log-bin --max-allowed-packet=64M --innodb-buffer-pool-size=128M
    --innodb-flush-log-at-trx-commit=2
    --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2
    --wsrep-on=ON --wsrep-provider="$(provider)" --wsrep-cluster-name=lumbara
    --wsrep-cluster-address="$(cluster_address)" --wsrep-node-name="node$n"
    --wsrep-node-address="127.0.0.1:$((GROUP_BASE + n))"
    --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$((GROUP_BASE + n));ist.recv_addr=127.0.0.1:$((GROUP_BASE + 200 + n))"
    --wsrep-sst-method=rsync
  )
  [ -n "$RUN_AS" ] && opts+=(--user="$RUN_AS")
  # A joiner whose state transfer fails aborts ("restart required"), for instance when another
  # program holds the transfer's port; it is given three tries, each on another port.
  local attempt tries=1 started=0
  [ ${#bootstrap[@]} -eq 0 ] && tries=3
  for attempt in $(seq 1 $tries); do
    SECONDS=0
    local sst="--wsrep-sst-receive-address=127.0.0.1:$((GROUP_BASE + 100 + n + 10 * (attempt - 1)))"
    setsid "$(find_bin mariadbd mysqld)" "${opts[@]}" "$sst" "${bootstrap[@]}" </dev/null >/dev/null 2>&1 &
    local launched=$!
    if wait_synced "$n" "$launched"; then
      started=1
      break
    fi
    kill -9 "$launched" 2>/dev/null || true
    wait "$launched" 2>/dev/null || true
    [ "$attempt" -lt "$tries" ] && { echo "galera: node $n: starting it again" >&2; sleep 2; }
  done
  [ $started -eq 1 ] || exit 1
  if [ $fresh -eq 1 ]; then
    client "$n" -N -e "SELECT CONCAT('ALTER USER ', QUOTE(user), '@', QUOTE(host), ' IDENTIFIED BY ''$PASSWORD'';')
                      FROM mysql.user WHERE user = 'root' AND host IN ('localhost', '127.0.0.1', '::1')" | client "$n"
    client "$n" -p"$PASSWORD" <<SQL
CREATE USER IF NOT EXISTS 'root'@'%' IDENTIFIED BY '$PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' WITH GRANT OPTION;
SQL
  fi
  echo "galera: node $n running on 127.0.0.1:$(port "$n") (pid $(running_pid "$n"))"
}

stop_node() {
  local n="$1" pid signal="${2:-TERM}" i
  if ! pid="$(running_pid "$n")"; then
    echo "galera: node $n not running"
    return 0
  fi
  kill -s "$signal" "$pid"
  for i in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || { echo "galera: node $n stopped"; return 0; }
    sleep 0.5
  done
  echo "galera: node $n did not stop in time; killing it" >&2
  kill -9 "$pid" 2>/dev/null || true
}

status() {
  local down=0 n pid
  for n in "${NODES[@]}"; do
    if pid="$(running_pid "$n")"; then
      local size
      size="$(client "$n" -p"$PASSWORD" -N -e "SHOW STATUS LIKE 'wsrep_cluster_size'" 2>/dev/null | cut -f2 || true)"
      echo "galera: node $n running (pid $pid, port $(port "$n"), cluster size ${size:-?})"
    else
      echo "galera: node $n stopped"
      down=1
    fi
  done
  return $down
}

node_arg() {
  case "${1:-}" in
    1 | 2 | 3) echo "$1" ;;
    *) echo "usage: $0 $2 1|2|3" >&2; exit 2 ;;
  esac
}

case "${1:-}" in
  start) for n in "${NODES[@]}"; do start_node "$n"; done ;;
  # The first node stops last, so that it may start the cluster again.
  stop) for n in 3 2 1; do stop_node "$n"; done ;;
  status) status || exit 3 ;;
  start-node) start_node "$(node_arg "${2:-}" start-node)" ;;
  stop-node) stop_node "$(node_arg "${2:-}" stop-node)" ;;
  kill-node) stop_node "$(node_arg "${2:-}" kill-node)" KILL ;;
  *)
    echo "usage: $0 start|stop|status|start-node N|stop-node N|kill-node N" >&2
    exit 2
    ;;
esac
