# shellcheck shell=bash
# Sourced (not run) by test.sh after throwaway-server.sh: starts a private CUPS scheduler whose
# only queue, "LumbaraPDF" (the cups-pdf backend), is the default printer, so that tests print
# directly (QPrinter on the default printer, no dialog) and read back the PDF that came out.
# Exports
#   CUPS_SERVER              the scheduler's unix socket (libcups, and so Qt, asks it for printers)
#   LUMBARA_TEST_PRINT_DIR   the folder every job lands in, as job_<job id>-<job title>.pdf
# and stops that scheduler and removes its files however the calling shell ends, before the
# exit handler that was already installed (the throwaway database server's) runs.
# The system's own CUPS is left alone: the scheduler has its own configuration, spool, state
# and logs in a temporary folder and listens only on a socket there.
#
# The cups-pdf backend runs only as root, so this needs root or password-less sudo. Without
# either it says so and leaves LUMBARA_TEST_PRINT_DIR unset, and the printing tests skip.
#
# Printing tests by hand, in a shell (the printer goes away when that shell exits):
#   source scripts/throwaway-printer.sh
#   ctest --test-dir build -R printer --output-on-failure
# or simply ./test.sh -R printer.

# Sourced again in the same shell: the printer started before goes first.
if declare -F lumbara_printer_stop >/dev/null; then
  lumbara_printer_stop
fi

# cups-pdf reads its settings only from /etc/cups: cups-pdf.conf for a "cups-pdf:/" queue and
# cups-pdf-<name>.conf for "cups-pdf:/<name>". Each run uses a named instance of its own, named
# after its temporary folder, and removes that file again.
LUMBARA_PRINTER_ETC=/etc/cups
LUMBARA_PRINTER_NAME=LumbaraPDF
LUMBARA_PRINTER_TMP=""
LUMBARA_PRINTER_PID=""
LUMBARA_PRINTER_SUDO=()

lumbara_printer_instance_conf() {
  echo "$LUMBARA_PRINTER_ETC/cups-pdf-$(basename "$1").conf"
}

# Whether pid runs (a zombie does not); kill -0 cannot tell when sudo started it as root.
lumbara_printer_alive() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}

lumbara_printer_stop() {
  local pid="$LUMBARA_PRINTER_PID" tmp="$LUMBARA_PRINTER_TMP"
  LUMBARA_PRINTER_PID=""
  LUMBARA_PRINTER_TMP=""
  # Only the scheduler started here, and only while that pid still is it (or sudo running it).
  if [ -n "$pid" ] && grep -qE '^(cupsd|sudo)$' "/proc/$pid/comm" 2>/dev/null; then
    "${LUMBARA_PRINTER_SUDO[@]}" kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      lumbara_printer_alive "$pid" || break
      sleep 0.1
    done
    if lumbara_printer_alive "$pid"; then
      "${LUMBARA_PRINTER_SUDO[@]}" kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  if [ -n "$tmp" ]; then
    "${LUMBARA_PRINTER_SUDO[@]}" rm -f "$(lumbara_printer_instance_conf "$tmp")" 2>/dev/null || true
    "${LUMBARA_PRINTER_SUDO[@]}" rm -rf "$tmp" 2>/dev/null || true
  fi
}

# Writes stdin to a file with the scheduler's privileges.
lumbara_printer_write() {
  "${LUMBARA_PRINTER_SUDO[@]}" tee "$1" >/dev/null
}

# Returns 0 when the printer is ready, 2 when this user may not start it, 1 on any other failure.
lumbara_printer_start() {
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      LUMBARA_PRINTER_SUDO=(sudo -n)
    else
      echo "throwaway-printer: not root and no password-less sudo, so no test printer:" \
        "the printing tests will be skipped"
      return 2
    fi
  fi
  local cupsd lpadmin lpstat backend=/usr/lib/cups/backend/cups-pdf
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
  cupsd="$(command -v cupsd || echo /usr/sbin/cupsd)"
  lpadmin="$(command -v lpadmin || echo /usr/sbin/lpadmin)"
  lpstat="$(command -v lpstat || echo /usr/bin/lpstat)"
  local f
  for f in "$cupsd" "$lpadmin" "$lpstat" "$backend" "$ppd"; do
    if [ ! -e "$f" ]; then
      echo "throwaway-printer: $f is missing; run scripts/setup-deps.sh" >&2
      return 1
    fi
  done

  # Instance files a killed run left behind (their folder is gone).
  local stale
  for stale in "$LUMBARA_PRINTER_ETC"/cups-pdf-lumbara-test-cups.*.conf; do
    [ -e "$stale" ] || continue
    f="${stale##*/cups-pdf-}"
    [ -d "/tmp/${f%.conf}" ] || "${LUMBARA_PRINTER_SUDO[@]}" rm -f "$stale"
  done

  local tmp
  tmp="$(mktemp -d /tmp/lumbara-test-cups.XXXXXX)" || return 1
  LUMBARA_PRINTER_TMP="$tmp"
  # Filters run as the scheduler's user "lp" and must reach the spool below this folder.
  chmod 755 "$tmp"
  # The PDFs belong to whoever printed (cups-pdf switches to that user), so this user makes it.
  mkdir "$tmp/pdf"
  "${LUMBARA_PRINTER_SUDO[@]}" mkdir -p "$tmp/etc/ppd" "$tmp/spool/tmp" "$tmp/cache" "$tmp/state" \
    "$tmp/log" "$tmp/cups-pdf" || return 1

  local socket="$tmp/cups.sock"
  lumbara_printer_write "$tmp/etc/cups-files.conf" <<EOF || return 1
ServerRoot $tmp/etc
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/state
ErrorLog $tmp/log/error_log
AccessLog $tmp/log/access_log
PageLog $tmp/log/page_log
User lp
Group lp
SystemGroup root
EOF
  # Anyone who reaches the socket may do anything: it lives in this run's folder only.
  lumbara_printer_write "$tmp/etc/cupsd.conf" <<EOF || return 1
Listen $socket
Browsing No
WebInterface No
LogLevel warn
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  # Label 1 and TitlePref 1: every file is job_<id>-<job title>.pdf, so none overwrites another.
  lumbara_printer_write "$(lumbara_printer_instance_conf "$tmp")" <<EOF || return 1
Out $tmp/pdf
AnonDirName $tmp/pdf
Spool $tmp/cups-pdf
GSTmp $tmp/cups-pdf
Log $tmp/log
Grp root
Label 1
TitlePref 1
EOF

  "${LUMBARA_PRINTER_SUDO[@]}" "$cupsd" -f -c "$tmp/etc/cupsd.conf" -s "$tmp/etc/cups-files.conf" \
    </dev/null >"$tmp/cupsd.out" 2>&1 &
  LUMBARA_PRINTER_PID=$!
  disown "$LUMBARA_PRINTER_PID" 2>/dev/null || true

  local up=0
  for _ in $(seq 1 100); do
    # lpstat -r succeeds either way; only its words tell.
    if [ -S "$socket" ] && [ "$("$lpstat" -h "$socket" -r 2>/dev/null)" = "scheduler is running" ]; then
      up=1
      break
    fi
    lumbara_printer_alive "$LUMBARA_PRINTER_PID" || break
    sleep 0.05
  done
  if [ $up -eq 0 ]; then
    echo "throwaway-printer: the print scheduler did not start:" >&2
    cat "$tmp/cupsd.out" >&2 2>/dev/null || true
    "${LUMBARA_PRINTER_SUDO[@]}" tail -n 20 "$tmp/log/error_log" >&2 2>/dev/null || true
    return 1
  fi

  # -E enables the queue and makes it accept jobs at once. Jobs reach cups-pdf as PostScript;
  # only the pdftocairo renderer keeps the text of Qt's fonts readable in the PDF that comes out
  # (Ghostscript turns it into glyphs without text, pdftops into the wrong characters).
  # lpadmin warns that PPD drivers are deprecated (cups-pdf has nothing else), so its words are
  # shown only when it fails.
  local out
  if ! out="$("$lpadmin" -h "$socket" -p "$LUMBARA_PRINTER_NAME" -E -v "cups-pdf:/$(basename "$tmp")" \
              -P "$ppd" -o pdftops-renderer-default=pdftocairo 2>&1)" ||
     ! out="$("$lpadmin" -h "$socket" -d "$LUMBARA_PRINTER_NAME" 2>&1)"; then
    echo "throwaway-printer: cannot set up the queue: $out" >&2
    return 1
  fi
  echo "throwaway-printer: $LUMBARA_PRINTER_NAME on $socket, PDFs in $tmp/pdf"
}

# Chained before the exit handler already installed, which keeps running as it did.
lumbara_printer_trap_command() { printf '%s' "${3:-}"; }
LUMBARA_PRINTER_PREVIOUS_EXIT="$(eval "lumbara_printer_trap_command $(trap -p EXIT)")"
LUMBARA_PRINTER_PREVIOUS_EXIT="${LUMBARA_PRINTER_PREVIOUS_EXIT#lumbara_printer_stop; }"
# shellcheck disable=SC2064 # the previous handler is taken as it stands now
trap "lumbara_printer_stop; $LUMBARA_PRINTER_PREVIOUS_EXIT" EXIT

if lumbara_printer_start; then
  export CUPS_SERVER="$LUMBARA_PRINTER_TMP/cups.sock"
  export LUMBARA_TEST_PRINT_DIR="$LUMBARA_PRINTER_TMP/pdf"
  # A user's own choice of printer would win over the scheduler's default.
  unset PRINTER LPDEST
else
  lumbara_printer_status=$?
  lumbara_printer_stop
  unset LUMBARA_TEST_PRINT_DIR
  case "${CUPS_SERVER:-}" in
    /tmp/lumbara-test-cups.*) unset CUPS_SERVER ;;
  esac
  # Allowed to start it, yet it failed: a fault to look at, not a reason to skip the tests.
  if [ $lumbara_printer_status -ne 2 ]; then
    return 1
  fi
fi
