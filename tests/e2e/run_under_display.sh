#!/usr/bin/env bash
# Runs a test program under a virtual X display with a window manager, as a
# desktop would give it: window states, close requests and focus need one.
# No key repeat: the keys come from programs that a loaded machine may pause
# between a key's press and its release, which would repeat the key.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1600x1200x24 -r" bash -c 'openbox >/dev/null 2>&1 & "$@"' -- "$@"
