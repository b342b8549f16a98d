#!/usr/bin/python3
"""Runs one end-to-end scenario in a desktop of its own.

    run.py --build DIR --out DIR scenario.py

Starts an X server (Xvfb, 1920x1080), a session bus that starts no service on demand, the
accessibility bus, and then the scenario, which starts the local service and the real program
through kavorind_e2e. Everything started here ends with the scenario. The scenario's pictures and
the programs' output go to the out folder.
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def start_x(log):
    """Starts Xvfb on a free display; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=[write_end], stdout=log, stderr=log, start_new_session=True)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                raise SystemExit("e2e: the X server did not start")
            number += chunk
    return server, ":" + number.decode().strip()


def start_session_bus(env, log):
    """Starts a session bus; returns (process, address)."""
    bus = subprocess.Popen(
        ["dbus-daemon", "--config-file=" + os.path.join(HERE, "session.conf"), "--nofork",
         "--print-address=1"],
        stdout=subprocess.PIPE, stderr=log, env=env, text=True, start_new_session=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise SystemExit("e2e: the session bus did not start")
    return bus, address


def stop(process):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder (kavorind, the service)")
    parser.add_argument("--out", required=True, help="where pictures and logs go")
    parser.add_argument("--timeout", type=float, default=240)
    parser.add_argument("scenario")
    args = parser.parse_args()

    name = os.path.splitext(os.path.basename(args.scenario))[0]
    out = os.path.join(os.path.abspath(args.out), name)
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    log = open(os.path.join(out, "desktop.log"), "w")

    started = []
    try:
        x, display = start_x(log)
        started.append(x)
        runtime = tempfile.mkdtemp(prefix="kavorind-e2e-")
        os.chmod(runtime, 0o700)
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime)
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        bus, address = start_session_bus(env, log)
        started.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        a11y = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                env=env, stdout=log, stderr=log, start_new_session=True)
        started.append(a11y)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            "PYTHONPATH": HERE,
            "PYTHONDONTWRITEBYTECODE": "1",
            "KAVORIND_E2E_BUILD": os.path.abspath(args.build),
            "KAVORIND_E2E_OUT": out,
            "KAVORIND_E2E_SOURCE": os.path.dirname(os.path.dirname(HERE)),
        })
        # The accessibility bus answers once its registry runs.
        time.sleep(0.3)
        scenario = subprocess.Popen([sys.executable, os.path.abspath(args.scenario)], env=env,
                                    start_new_session=True)
        started.append(scenario)
        try:
            status = scenario.wait(args.timeout)
        except subprocess.TimeoutExpired:
            print(f"e2e: {name} did not end within {args.timeout:.0f} s", file=sys.stderr)
            status = 1
        return status
    finally:
        for process in reversed(started):
            stop(process)
        log.close()


if __name__ == "__main__":
    sys.exit(main())
