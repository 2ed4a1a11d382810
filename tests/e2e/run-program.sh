#!/bin/sh
# Started by WebKitWebDriver in place of the program: runs it with the
# driver's arguments and records its exit code for the tests.
"$VELM_BIN" "$@"
code=$?
[ -n "$VELM_EXIT_FILE" ] && echo "$code" > "$VELM_EXIT_FILE"
exit "$code"
