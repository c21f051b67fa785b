#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's picture of the name list editor, from a real run in an 80 x 25 tmux pane
# on the demo database (real surnames, as ./dev.sh demo makes it): tmux capture-pane -e,
# rendered by render_capture.py.
#   tools/screenshot/make_screenshot.sh [OUT.png]   (default docs/name-list-editor.png)
# Needs a build (./dev.sh test), tmux, python3-pil and fonts-dejavu-core.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-docs/name-list-editor.png}
work=$(mktemp -d)
socket=tolmir-screenshot-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/data"
build/tools/tolmir-gen --seed 1 --names 400 --individuals 3000 --marriages 1000 --real-surnames \
    --prefix-list --dictionary "$work/data" >/dev/null
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    "TERM=tmux-256color LANG=C.UTF-8 build/tolmir $work/data; sleep 600"
wait_for() {
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p | grep "$1" >/dev/null && return 0
        sleep 0.1
    done
    echo "the pane never showed: $1" >&2
    exit 1
}
wait_for Proceed
tmux -L "$socket" send-keys F1
wait_for "Rules to follow"
tmux -L "$socket" send-keys Escape
wait_for "Delete Name"
# A few names down and one slated for deletion, as in use.
tmux -L "$socket" send-keys Down Down Down Right Down DC
sleep 0.5
tmux -L "$socket" send-keys Down Down
sleep 0.5
tmux -L "$socket" capture-pane -e -p >"$work/capture.txt"
# Debian's python3-pil belongs to the system's python3.
/usr/bin/python3 tools/screenshot/render_capture.py "$work/capture.txt" "$out"
echo "$out"
