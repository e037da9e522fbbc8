#!/usr/bin/env bash
# Prepares the per-user folders and settings, then starts Valtor.
set -euo pipefail
build_dir=${1:-build}
[ $# -gt 0 ] && shift

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Nessun display disponibile: impostare DISPLAY (ad esempio avviando Xvfb) per aprire Valtor." >&2
    exit 1
fi

if [ -x "$build_dir/tools/valtor-setup" ]; then
    "$build_dir/tools/valtor-setup" "$build_dir"
fi

exec "$build_dir/src/app/valtor" "$@"
