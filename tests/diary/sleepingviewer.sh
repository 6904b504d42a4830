#!/bin/sh
# A stand-in attachment viewer that stays open: writes its process id and its argument, one a
# line, to the file named by VIEWER_LOG, then sleeps VIEWER_SLEEP seconds (default 60).
printf '%s\n' "$$" "$1" > "$VIEWER_LOG"
exec sleep "${VIEWER_SLEEP:-60}"
