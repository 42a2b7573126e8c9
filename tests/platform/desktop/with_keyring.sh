#!/usr/bin/env bash
# Runs a test program with an unlocked GNOME Keyring of its own in a temporary home, inside the
# private session bus that dbus-run-session gives it: the Secret Service round trip touches no
# one's real keyring. The keyring daemon ends with the bus. Exit 77 (skipped) without the daemon.
set -euo pipefail
command -v gnome-keyring-daemon >/dev/null || { echo "no gnome-keyring-daemon: skipped"; exit 77; }
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'keyring-of-the-test' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
"$@"
