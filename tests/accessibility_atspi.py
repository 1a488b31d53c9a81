#!/usr/bin/env python3
"""The real program as a screen reader sees it: AT-SPI on a virtual X display.

accessibility_atspi.py --tarmon <program> --modemsim <simulator>

Starts its own D-Bus session (dbus-run-session, which starts the accessibility bus on demand),
an Xvfb display, the modem simulator on 127.0.0.1 and the program in a private folder with its
settings, then walks the accessible tree over AT-SPI and checks: the ten toolbar buttons are
named by their hints, the status page's edit boxes have names, exactly one page tab is
selected and a press on another moves the selection, and the terminal window's screen is
text with the cursor behind the modem's prompt, its output told to listeners in a few notices.
Exits 77 when a tool it needs is missing.
"""
import argparse
import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
SESSION_SECONDS = 90  # the whole D-Bus session, program start to shutdown
WAIT_SECONDS = 20  # for one state to appear
BUS_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


class Failure(Exception):
    pass


def missing_tools():
    missing = [tool for tool in ("dbus-run-session", "Xvfb") if not shutil.which(tool)]
    if not any(os.access(path, os.X_OK) for path in BUS_LAUNCHERS):
        missing.append("at-spi-bus-launcher")
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("pyatspi")
    return missing


def run_in_session(args):
    """This script again, inside a private D-Bus session; the whole process group ends with it.
    A runtime folder of its own keeps the accessibility bus apart from any other session's."""
    command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
               "--tarmon", args.tarmon, "--modemsim", args.modemsim]
    with tempfile.TemporaryDirectory(prefix="tarmon-atspi-run-") as runtime:
        session = subprocess.Popen(command, start_new_session=True, env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
        try:
            return session.wait(timeout=SESSION_SECONDS)
        except subprocess.TimeoutExpired:
            print("FAIL: the session did not end within %d s" % SESSION_SECONDS)
            return 1
        finally:
            try:
                os.killpg(session.pid, signal.SIGKILL)  # whatever the session left behind
            except ProcessLookupError:
                pass
            session.wait()


class Processes:
    """Children stopped in reverse order of their start, whatever happens."""

    def __init__(self):
        self.started = []

    def __enter__(self):
        return self

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.started.append(process)
        return process

    def __exit__(self, *exc):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        return False


def wait_for(what, probe, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        try:
            result = probe()
        except Exception:  # an object that went away while it was read: read again
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        run_events(0.2)


def run_events(seconds):
    """The main loop for a while: events reach their listeners only while it runs."""
    from gi.repository import GLib

    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.02)


def start_simulator(processes, path):
    sim = processes.start([path, "--port", "0"], stdout=subprocess.PIPE, text=True)
    match = re.search(r"listening on 127\.0\.0\.1:(\d+)", sim.stdout.readline())
    if not match:
        raise Failure("the simulator did not start")
    return int(match.group(1))


def start_display(processes):
    read_end, write_end = os.pipe()
    processes.start(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                    pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    return ":" + number


def start_program(processes, args, home, port, display):
    program = os.path.join(home, "tarmon")  # the settings and logs go next to the program
    shutil.copy(args.tarmon, program)
    with open(os.path.join(home, "tarmon.INI"), "w", encoding="cp1251", newline="\r\n") as ini:
        ini.write("[Settings]\nIP=127.0.0.1\nPort=%d\nLogin=root\nPass=admin\n" % port)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), TMPDIR=home, DISPLAY=display,
               QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    return processes.start([program], env=env, cwd=home)


def descendants(node, depth=0):
    for i in range(node.childCount if depth < 20 else 0):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child, depth + 1)


def has_state(node, state):
    return node.getState().contains(state)


def application_of(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid and app.childCount > 0:
            return app
    return None


def toolbar_buttons(app):
    for node in descendants(app):
        kids = [node.getChildAtIndex(i) for i in range(node.childCount)]
        if len(kids) == 10 and all(k.getRoleName() == "push button" for k in kids):
            return kids
    return None


def check_toolbar(buttons):
    for button in buttons:
        if not button.name or button.name != button.description:
            raise Failure("toolbar button named %r, hint %r" % (button.name, button.description))
    print("ok: ten toolbar buttons named by their hints")


def check_status_boxes(pyatspi, app):
    boxes = [n for n in descendants(app) if n.getRole() == pyatspi.ROLE_TEXT
             and not has_state(n, pyatspi.STATE_MULTI_LINE) and has_state(n, pyatspi.STATE_SHOWING)]
    if len(boxes) < 2 or not all(box.name for box in boxes):
        raise Failure("status page edit boxes: %r" % [box.name for box in boxes])
    print("ok: status page edit boxes named %s" % ", ".join(repr(box.name) for box in boxes))


def check_tabs(pyatspi, app):
    tabs = [n for n in descendants(app) if n.getRole() == pyatspi.ROLE_PAGE_TAB]
    selected = lambda: [tab.name for tab in tabs if has_state(tab, pyatspi.STATE_SELECTED)]
    if len(tabs) < 2 or len(selected()) != 1:
        raise Failure("page tabs %r, selected %r" % ([tab.name for tab in tabs], selected()))
    first = selected()[0]
    other = next(tab for tab in tabs if tab.name != first and has_state(tab, pyatspi.STATE_SHOWING))
    other.queryAction().doAction(0)
    wait_for("the tab %r to be selected" % other.name, lambda: selected() == [other.name])
    print("ok: one page tab selected (%r), a press selects %r" % (first, other.name))


def press_opening_modal(pyatspi, button):
    # A tool button acts within the press, and a modal window holds the answer until it closes:
    # the press ends by its timeout, the window opens all the same.
    from gi.repository import Atspi, GLib

    Atspi.set_timeout(1000, 1000)
    try:
        button.queryAction().doAction(0)
    except GLib.Error:
        pass


def check_terminal(pyatspi, app, buttons):
    opener = next((b for b in buttons if b.name == "Telnet Клиент"), None)
    if opener is None:
        raise Failure("no terminal button among %r" % [b.name for b in buttons])
    inserted = []

    def text_inserted(event):
        if event.source.getRole() == pyatspi.ROLE_TERMINAL:
            inserted.append(event.any_data)

    pyatspi.Registry.registerEventListener(text_inserted, "object:text-changed:insert")
    press_opening_modal(pyatspi, opener)
    screen = wait_for("the terminal's screen",
                      lambda: next((n for n in descendants(app) if n.getRole() == pyatspi.ROLE_TERMINAL), None))

    def logged_in():
        text = screen.queryText()
        shown = text.getText(0, -1)
        return shown.rstrip().endswith("#") and text.caretOffset == text.characterCount and (shown, text.caretOffset)

    shown, caret = wait_for("the modem's prompt with the cursor behind it", logged_in)
    print("ok: terminal screen is text, %d characters, cursor at %d, last line %r"
          % (len(shown), caret, shown.splitlines()[-1]))
    wait_for("the prompt told to screen readers", lambda: "#" in "".join(inserted))
    if len(inserted) > len(shown) // 4:  # a burst is told as a whole, not character by character
        raise Failure("%d notices for %d characters" % (len(inserted), len(shown)))
    print("ok: the screen's output told in %d notices: %r" % (len(inserted), inserted))
    window = screen.parent
    while window.getRole() != pyatspi.ROLE_DIALOG:
        window = window.parent
    exit_button = next(n for n in descendants(window) if n.getRoleName() == "push button" and n.name == "Выход")
    exit_button.queryAction().doAction(0)
    wait_for("the terminal window to close", lambda: not has_state(window, pyatspi.STATE_SHOWING))


def run_checks(args):
    import pyatspi  # only now: it connects to the session bus of its environment

    with tempfile.TemporaryDirectory(prefix="tarmon-atspi-") as home, Processes() as processes:
        port = start_simulator(processes, args.modemsim)
        display = start_display(processes)
        program = start_program(processes, args, home, port, display)
        app = wait_for("the program on the accessibility bus", lambda: application_of(pyatspi, program.pid))
        buttons = wait_for("the toolbar", lambda: toolbar_buttons(app))
        check_toolbar(buttons)
        check_status_boxes(pyatspi, app)
        check_tabs(pyatspi, app)
        check_terminal(pyatspi, app, buttons)
        program.send_signal(signal.SIGTERM)
        if program.wait(timeout=WAIT_SECONDS) != 0:
            raise Failure("the program ended with %d" % program.returncode)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarmon", required=True)
    parser.add_argument("--modemsim", required=True)
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.inner:
        missing = missing_tools()
        if missing:
            print("SKIP: missing " + ", ".join(missing))
            return SKIPPED
        return run_in_session(args)
    try:
        return run_checks(args)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAIL: %s" % failure)
        return 1


if __name__ == "__main__":
    sys.exit(main())
