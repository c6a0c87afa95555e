#!/usr/bin/env bash
# Runs grid_screen_reader_test.py on a session bus of its own, which ends with it.
# Usage: run_grid_screen_reader_test.sh BIN_DIR CONFIGURATION
# The Debian python: it has pyatspi (python3-pyatspi), whichever python comes first on PATH.
set -u
exec timeout --kill-after=10 280 dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/grid_screen_reader_test.py" "$@"
