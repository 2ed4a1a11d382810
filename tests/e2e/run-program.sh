#!/bin/sh
# Started by WebKitWebDriver in place of the program: runs it with the
# driver's arguments, records its process id (for requestClose) and its exit
# code for the tests.
"$VELM_BIN" "$@" &
pid=$!
[ -n "$VELM_PID_FILE" ] && echo "$pid" > "$VELM_PID_FILE"
wait "$pid"
code=$?
[ -n "$VELM_EXIT_FILE" ] && echo "$code" > "$VELM_EXIT_FILE"
exit "$code"
