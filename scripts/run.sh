#!/usr/bin/env bash
# The README's run command: installs what is missing, builds and installs the suite, creates a
# demo practice database in SQLite once (never overwriting one), and starts the station on it.
#   bash scripts/run.sh [program]   reception (the default), consult, admin or preferences
#   CLINOVA_OPERATOR_CODE   the demo's first operator code (generated and printed when unset)
#   CLINOVA_PREFIX          install folder (default /opt/orlenda as root, ~/.local/opt/orlenda otherwise)
#   CLINOVA_RUN_BUILD_DIR   its build folder (default build-run): the programs and their data
#                           only, without the test programs, which the test command builds in
#                           its own folder; a second run rebuilds only what changed
#   CLINOVA_JOBS            parallel build jobs (default: the number of processors)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CLINOVA_RUN_BUILD_DIR:-$here/build-run}
jobs=${CLINOVA_JOBS:-$(nproc)}
if [ "$(id -u)" -eq 0 ]; then
  prefix=${CLINOVA_PREFIX:-/opt/orlenda}
else
  prefix=${CLINOVA_PREFIX:-$HOME/.local/opt/orlenda}
fi

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_TESTING=OFF \
  >/dev/null
cmake --build "$build" -j"$jobs"
cmake --install "$build" >/dev/null

data=${XDG_DATA_HOME:-$HOME/.local/share}/Clinova
db=$data/demo.sqlite
mkdir -p "$data"
chmod 700 "$data"
if [ -e "$db" ]; then
  echo "Using the existing demo database $db"
  # A database made by an earlier version gets what this one adds (indexes); rows stay as they are.
  "$prefix/dbsetup" --upgrade --driver QSQLITE --file "$db" || echo "The demo database could not be upgraded" >&2
else
  if [ -z "${CLINOVA_OPERATOR_CODE:-}" ]; then
    CLINOVA_OPERATOR_CODE=$(python3 -c 'import secrets; print(secrets.randbelow(900000) + 100000)')
    echo "The demo's first operator is \"admin\"; its log-on code is: $CLINOVA_OPERATOR_CODE"
  fi
  export CLINOVA_OPERATOR_CODE
  "$prefix/dbsetup" --install --driver QSQLITE --file "$db"\
    --operator-code-env CLINOVA_OPERATOR_CODE --demo
  echo "Created the demo database $db"
fi

program=
if [ -n "${1:-}" ]; then
  case "$1" in
    reception|consult|admin|preferences) ;;
    *) echo "Unknown station \"$1\": reception, consult, admin or preferences" >&2; exit 1 ;;
  esac
  [ -x "$prefix/$1" ] || { echo "The station $1 is not built" >&2; exit 1; }
  program=$prefix/$1
else
  for candidate in reception consult admin preferences; do
    if [ -x "$prefix/$candidate" ]; then program=$prefix/$candidate; break; fi
  done
fi
[ -n "$program" ] || { echo "No station program is built yet" >&2; exit 1; }
echo "Starting $program"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "(no display: running under Xvfb)"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
fi
exec "$program"
