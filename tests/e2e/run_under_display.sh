#!/usr/bin/env bash
# Runs a test program under a virtual X display with a window manager, as a
# desktop would give it: window states, close requests and focus need one.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1600x1200x24" bash -c 'openbox >/dev/null 2>&1 & "$@"' -- "$@"
