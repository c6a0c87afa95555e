#!/usr/bin/python3
"""The channel grid as a screen reader (Orca) sees it, through AT-SPI.

Starts its own X server (Xvfb), the AT-SPI bus launcher and Corvane with a demo
configuration in a scratch program directory, then, as a screen reader does: finds the
application and the table with 16 rows, reads a cell and the headers, presses Down and
waits for the focus event of the cell below. Every wait has a time-out, and everything
the script started is ended by it, by its own process handle.

Run inside a session bus of its own (run_grid_screen_reader_test.sh does:
dbus-run-session). Usage: grid_screen_reader_test.py BIN_DIR CONFIGURATION
BIN_DIR holds corvane, corvane-cli, setting.ini and the language files.
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile

WAIT_SECONDS = 60  # for each step; a sanitizer build starts slowly on a busy machine
DEVNULL = subprocess.DEVNULL


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def start_x_server(started, pipes):
    """Xvfb on a display number it picks itself (-displayfd): no clash with other tests.
    The pipe stays open while it runs: it writes the number again later (as a client
    connects), and would die of a closed pipe."""
    read_end, write_end = os.pipe()
    pipes.append(read_end)
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=DEVNULL, stderr=DEVNULL)
    started.append(server)
    os.close(write_end)
    # Xvfb writes the number once it takes clients.
    ready, _, _ = select.select([read_end], [], [], WAIT_SECONDS)
    check(ready, "Xvfb did not start")
    number = os.read(read_end, 32).decode().split("\n")[0].strip()
    check(number.isdigit(), "Xvfb gave no display number")
    return ":" + number


def run_main_loop_until(GLib, done, what):
    """Runs the main loop until done() is true after an event, or the time-out."""
    loop = GLib.MainLoop()
    timed_out = []

    def give_up():
        timed_out.append(True)
        loop.quit()
        return False

    timer = GLib.timeout_add_seconds(WAIT_SECONDS, give_up)
    done.quit = loop.quit
    if not done():
        loop.run()
    if not timed_out:
        GLib.source_remove(timer)
    check(done(), "timed out waiting for " + what)


class Condition:
    """A test on events: the listener sets the result and quits the loop."""

    def __init__(self):
        self.result = None
        self.quit = lambda: None

    def __call__(self):
        return self.result is not None

    def set(self, value):
        self.result = value
        self.quit()


def wait_for_bus_name(Gio, GLib, name):
    """The AT-SPI bus launcher owns its name on the session bus once it serves."""
    owner = Condition()
    watch = Gio.bus_watch_name(Gio.BusType.SESSION, name, Gio.BusNameWatcherFlags.NONE,
                               lambda connection, bus_name, unique: owner.set(unique), None)
    try:
        run_main_loop_until(GLib, owner, "the AT-SPI bus launcher")
    finally:
        Gio.bus_unwatch_name(watch)


def tables_of(pyatspi, accessible, found, depth=0):
    """The tables under an accessible, without descending into them (cells are many)."""
    if accessible is None or depth > 40:
        return
    if accessible.getRole() == pyatspi.ROLE_TABLE:
        found.append(accessible)
        return
    for index in range(accessible.childCount):
        tables_of(pyatspi, accessible.getChildAtIndex(index), found, depth + 1)


def main():
    bin_dir, configuration = sys.argv[1], sys.argv[2]
    started = []
    pipes = []
    scratch = tempfile.mkdtemp(prefix="corvane-a11y-")
    try:
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        for name in ("setting.ini", "lang_en.lng", "lang_cn.lng"):
            shutil.copy(os.path.join(bin_dir, name), home)
        environment = dict(os.environ, CORVANE_HOME=home, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                           XDG_DATA_HOME=os.path.join(scratch, "data"), LANG="C.UTF-8")
        for name in ("LC_ALL", "LC_MESSAGES", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS"):
            environment.pop(name, None)

        # What the grid must show: the channel table as the command-line program prints it.
        shown = subprocess.run([os.path.join(bin_dir, "corvane-cli"), "show", configuration], env=environment,
                               capture_output=True, text=True, timeout=WAIT_SECONDS, check=True)
        lines = [line.split("\t") for line in shown.stdout.splitlines()]
        headers, channels = lines[0], lines[1:]
        check(len(channels) == 16, "corvane-cli shows %d channels" % len(channels))

        environment["DISPLAY"] = start_x_server(started, pipes)
        os.environ["DISPLAY"] = environment["DISPLAY"]

        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib

        # The launcher serves the accessibility bus; the bus starts the registry on demand,
        # with this environment (the display included).
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=environment, stdout=DEVNULL, stderr=DEVNULL)
        started.append(launcher)
        wait_for_bus_name(Gio, GLib, "org.a11y.Bus")

        import pyatspi  # connects to the accessibility bus the launcher serves

        desktop = pyatspi.Registry.getDesktop(0)

        def corvane_table():
            for index in range(desktop.childCount):
                application = desktop.getChildAtIndex(index)
                if application is None or application.name != "Corvane":
                    continue
                tables = []
                tables_of(pyatspi, application, tables)
                for table in tables:
                    rows = table.queryTable()
                    if rows.nRows == 16 and rows.nColumns == len(headers) - 1:
                        return table
            return None

        # The program's window appears as children added under the application; each such
        # event is a moment to look for the table (no waiting in between).
        appeared = Condition()

        def on_children_changed(event):
            if appeared.result is None:
                table = corvane_table()
                if table is not None:
                    appeared.set(table)

        pyatspi.Registry.registerEventListener(on_children_changed, "object:children-changed")
        program = subprocess.Popen([os.path.join(bin_dir, "corvane"), configuration],
                                   env=dict(environment, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                                   stdout=DEVNULL, stderr=DEVNULL)
        started.append(program)
        run_main_loop_until(GLib, appeared, "the channel table of Corvane")
        pyatspi.Registry.deregisterEventListener(on_children_changed, "object:children-changed")
        table = appeared.result
        rows = table.queryTable()

        # Reading: a cell, its column and row headers, as the grid shows them.
        check(rows.getAccessibleAt(0, 0).name == channels[0][1],
              "cell (1, 1) reads %r, not %r" % (rows.getAccessibleAt(0, 0).name, channels[0][1]))
        check(rows.getColumnHeader(0).name == headers[1],
              "column 1's header reads %r, not %r" % (rows.getColumnHeader(0).name, headers[1]))
        check(rows.getRowHeader(1).name == headers[0] + " 2", "row 2's header reads %r" % rows.getRowHeader(1).name)
        check(rows.getAccessibleAt(2, 3).getRole() == pyatspi.ROLE_TABLE_CELL, "a cell is no table cell")

        # The keyboard: the window gets the X input focus, the grid the program's focus (as
        # a screen reader's "focus" command does; the window opens with it on CH 1), then
        # Down is pressed twice.
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)], env=environment,
                                 capture_output=True, text=True, timeout=WAIT_SECONDS).stdout.split()
        check(windows, "no window of Corvane on the display")
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], env=environment, timeout=WAIT_SECONDS,
                       check=True)
        check(table.queryComponent().grabFocus(), "the grid did not take the focus")

        for row in (1, 2):
            focused = Condition()
            expected = rows.getAccessibleAt(row, 0)

            def on_focus(event, expected=expected, focused=focused):
                if event.detail1 == 1 and event.source == expected:
                    focused.set(event.source)

            pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
            subprocess.run(["xdotool", "key", "Down"], env=environment, timeout=WAIT_SECONDS, check=True)
            run_main_loop_until(GLib, focused, "the focus on cell (%d, 1)" % (row + 1))
            pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
            cell = focused.result
            check(cell.getState().contains(pyatspi.STATE_FOCUSED), "the focused cell's state lacks focused")
            check(cell.name == channels[row][1], "the focused cell reads %r, not %r" % (cell.name, channels[row][1]))
        print("ok: table of 16 rows, cell %r under %r, focus moved to CH 3" % (channels[0][1], headers[1]))
        return 0
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        for process in reversed(started):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=10)
        for pipe in pipes:
            os.close(pipe)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
