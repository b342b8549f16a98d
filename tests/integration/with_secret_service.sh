#!/usr/bin/env bash
# Runs a command inside a D-Bus session of its own with a Secret Service (gnome-keyring-daemon)
# whose login keyring is unlocked, in a temporary home that is removed afterwards. The password
# is in KAVORIND_TEST_KEYRING_PASSWORD for a test that locks and unlocks the keyring. Never on a
# display: an unlock prompt there would wait for a user.
set -euo pipefail

if [ -z "${KAVORIND_TEST_BUS:-}" ]; then
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    mkdir -m 700 "$home/runtime"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
        HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/data" \
        XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" KAVORIND_TEST_BUS=1 \
        dbus-run-session -- "$0" "$@" || status=$?
    exit $status
fi

export KAVORIND_TEST_KEYRING_PASSWORD="test-keyring-$RANDOM$RANDOM"
printf '%s' "$KAVORIND_TEST_KEYRING_PASSWORD" |
    gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
# The daemon owns the service name before the command asks for it (else the bus would start a
# second daemon, with a locked keyring).
for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; then
        exec "$@"
    fi
    sleep 0.1
done
echo "with_secret_service: the Secret Service did not start" >&2
exit 1
