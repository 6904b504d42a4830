#!/bin/sh
# A stand-in attachment viewer: writes its argument count and arguments, one a line, to the
# file named by VIEWER_LOG, and exits with VIEWER_EXIT (default 0).
printf '%s\n' "$#" "$@" > "$VIEWER_LOG"
exit "${VIEWER_EXIT:-0}"
