"""KRV0402 as a screen reader meets it: the program started on a demo site under Xvfb, read and
driven through the accessibility bus (AT-SPI), with keys typed on the X display.

A test script imports this module, starts the program with start_program() and asserts on what
the bus says: names, roles and states of the objects, and the events a screen reader hears
(focus, checked states, notifications). run-bus-test starts each script in a D-Bus session of its
own on a display of its own; the script exits with SKIP when no accessibility bus can start
there, which is a missing tool, not a fault of the program.

    import krv_atspi as A
    program = A.start_program()
    A.press('alt+s')
    picker = program.wait_window('選擇分店', role='dialog')
    table = A.find(picker, role='table', name='分店')
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(reason):
    print('SKIP: ' + reason, flush=True)
    sys.exit(SKIP)


try:
    import gi

    gi.require_version('Atspi', '2.0')
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    skip('no AT-SPI client library for Python (gir1.2-atspi-2.0, python3-gi): %s' % error)


def _options():
    """The harness's own options, taken off the command line before unittest reads it."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument('--program', required=True, help='the KRV0402 executable')
    parser.add_argument('--demodata', required=True, help='the krv-demodata executable')
    known, rest = parser.parse_known_args()
    sys.argv[1:] = rest
    return known


ARGS = _options()


# ---- the event loop and the events heard ------------------------------------------------------

class Heard:
    """Every event of the types listened for, as (type, detail1, role, name, source)."""

    TYPES = (
        'object:state-changed:focused',
        'object:state-changed:checked',
        'object:state-changed:showing',
        'object:property-change:accessible-name',
        'window:activate',
    )

    def __init__(self):
        self.events = []
        self._listener = Atspi.EventListener.new(self._heard)
        for kind in self.TYPES:
            self._listener.register(kind)

    def _heard(self, event):
        try:
            source = event.source
            self.events.append((event.type, event.detail1, role(source), name(source), source))
        except GLib.Error:
            pass  # the object went before its event was read

    def clear(self):
        pump(0.2)
        self.events.clear()

    def of(self, kind, detail1=None, role_name=None, name_text=None):
        return [e for e in self.events
                if e[0] == kind and (detail1 is None or e[1] == detail1)
                and (role_name is None or e[2] == role_name)
                and (name_text is None or e[3] == name_text)]

    def wait(self, kind, detail1=None, role_name=None, name_text=None, timeout=10):
        found = wait_until(lambda: self.of(kind, detail1, role_name, name_text), timeout)
        if not found:
            raise AssertionError('no %s event (detail1=%s, role=%s, name=%r) in %ss; heard: %s' % (
                kind, detail1, role_name, name_text, timeout,
                [(e[0], e[1], e[2], e[3]) for e in self.events[-25:]]))
        return found[-1]


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_until(condition, timeout=10):
    end = time.monotonic() + timeout
    while True:
        pump(0)
        try:
            result = condition()
        except GLib.Error:
            result = None
        if result or time.monotonic() >= end:
            return result
        time.sleep(0.05)


# ---- the objects ---------------------------------------------------------------------------------

def role(node):
    return node.get_role_name()


def name(node):
    return node.get_name() or ''


def states(node):
    return {Atspi.StateType(s).value_nick for s in node.get_state_set().get_states()}


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def walk(node, into_tables=False):
    """The node and everything below it; the cells of a table only when asked for."""
    yield node
    if role(node) == 'table' and not into_tables:
        return
    for child in children(node):
        if child is not None:
            yield from walk(child, into_tables)


def find_all(root, role_name=None, name_text=None, showing=None, into_tables=False):
    found = []
    for node in walk(root, into_tables):
        try:
            if role_name is not None and role(node) != role_name:
                continue
            if name_text is not None and name(node) != name_text:
                continue
            if showing is not None and ('showing' in states(node)) != showing:
                continue
        except GLib.Error:
            continue
        found.append(node)
    return found


def find(root, role_name=None, name_text=None, showing=None, into_tables=False):
    found = find_all(root, role_name, name_text, showing, into_tables)
    if not found:
        raise AssertionError('no %s named %r under %s %r' % (role_name, name_text, role(root),
                                                             name(root)))
    return found[0]


def cells(table):
    """The rows of a table as lists of cell names (the heading row left out)."""
    rows = []
    for r in range(Atspi.Table.get_n_rows(table)):
        rows.append([name(Atspi.Table.get_accessible_at(table, r, c))
                     for c in range(Atspi.Table.get_n_columns(table))])
    return rows


def cell(table, row, column):
    return Atspi.Table.get_accessible_at(table, row, column)


def focused(root):
    """The object that has the focus under root, the deepest one."""
    found = [n for n in walk(root, into_tables=True) if 'focused' in states(n)]
    return found[-1] if found else None


def press_button(node):
    """Presses a button as a screen reader's command does: its action, not a click."""
    if Atspi.Action.get_n_actions(node) < 1:
        raise AssertionError('%s %r has no action' % (role(node), name(node)))
    Atspi.Action.do_action(node, 0)


def grab_focus(node):
    """Moves the focus to the object, as a screen reader's command does."""
    if not Atspi.Component.grab_focus(node):
        raise AssertionError('%s %r does not take the focus' % (role(node), name(node)))
    pump(0.2)


def key_binding(node):
    """The keys that press a button, as the bus tells a screen reader."""
    return Atspi.Action.get_key_binding(node, 0)


def describe(root, depth=0, into_tables=False):
    """The tree as text, for messages."""
    lines = []
    for child in [root]:
        lines.append('  ' * depth + '[%s] %r %s' % (role(child), name(child),
                                                    ','.join(sorted(states(child) & {
                                                        'focused', 'checked', 'showing'}))))
    if role(root) != 'table' or into_tables:
        for child in children(root):
            lines.extend(describe(child, depth + 1, into_tables).splitlines())
    return '\n'.join(lines)


# ---- the keyboard and the windows on the display -------------------------------------------------

def press(*keys):
    """Keys as xdotool names them ('Tab', 'alt+s', 'space'), one after another."""
    for key in keys:
        subprocess.run(['xdotool', 'key', '--delay', '30', key], check=True)
        pump(0.15)


def type_text(text):
    subprocess.run(['xdotool', 'type', '--delay', '30', text], check=True)
    pump(0.15)


def activate(title, timeout=10):
    """Gives the keyboard to the window of that title. There is no window manager on the
    display: a window that closes leaves the keyboard to nobody, not to the window below."""
    found = subprocess.run(['timeout', str(timeout), 'xdotool', 'search', '--sync',
                            '--onlyvisible', '--name', '^%s$' % title],
                           capture_output=True, text=True)
    windows = found.stdout.split()
    if not windows:
        raise AssertionError('no window %r on the display' % title)
    subprocess.run(['xdotool', 'windowfocus', '--sync', windows[0]], check=True)
    pump(0.3)


# ---- the program ---------------------------------------------------------------------------------

class Program:
    def __init__(self, program, demodata):
        self.workdir = tempfile.mkdtemp(prefix='krv-a11y-')
        self.site = os.path.join(self.workdir, 'site')
        tmp = os.path.join(self.workdir, 'tmp')
        os.makedirs(tmp)
        env = dict(os.environ)
        env.update({
            'KRV_SETTINGS_DIR': os.path.join(self.site, 'settings'),
            'KRV_PROGRAM_DIR': os.path.join(self.site, 'bin'),
            # The program's single-instance lock lives in the temporary folder: one per test.
            'TMPDIR': tmp,
            'QT_QPA_PLATFORM': 'xcb',
            'QT_LINUX_ACCESSIBILITY_ALWAYS_ON': '1',
            'LC_ALL': 'C.UTF-8',
            'KRV_CODEPAGE': '',
        })
        # A build with AddressSanitizer still stops at any memory fault (and the exit status must
        # be 0); only the leak check at exit is left to the in-process widget tests, as for every
        # program run of the suite that draws a report: this compiler's LeakSanitizer can crash
        # at exit reading the dynamic TLS of the image plugins that the report's logo loads.
        if 'ASAN_OPTIONS' in env:
            env['ASAN_OPTIONS'] += ':detect_leaks=0'
        self.env = env
        subprocess.run([demodata, '--site', self.site, '--stores', '4', '--days', '20',
                        '--items', '10', '--end', '2024-05-20'],
                       env=env, check=True, capture_output=True)
        self.log = open(os.path.join(self.workdir, 'program.log'), 'w+')
        self.heard = Heard()
        self.process = subprocess.Popen([program], cwd=os.path.join(self.site, 'bin'), env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_until(self._find_app, 30)
        if self.app is None:
            raise AssertionError('the program did not come onto the accessibility bus; it said:\n'
                                 + self.output())
        self.main = self.wait_window('區間產品銷售比較表', role_name='frame')
        activate('fmKRV0402')

    def _find_app(self):
        if self.process.poll() is not None:
            raise AssertionError('the program ended with status %s:\n%s'
                                 % (self.process.returncode, self.output()))
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def output(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def window(self, name_text, role_name=None):
        for node in children(self.app):
            if name(node) == name_text and (role_name is None or role(node) == role_name):
                return node
        return None

    def wait_window(self, name_text, role_name=None, timeout=15):
        """The top-level object of that name once it shows."""
        found = wait_until(lambda: next((w for w in children(self.app)
                                         if name(w) == name_text
                                         and (role_name is None or role(w) == role_name)
                                         and 'showing' in states(w)), None), timeout)
        if found is None:
            raise AssertionError('no window %r showed; the program has: %s' % (
                name_text, [(role(w), name(w), 'showing' in states(w))
                            for w in children(self.app)]))
        return found

    def wait_closed(self, window, timeout=10):
        if not wait_until(lambda: 'showing' not in states(window), timeout):
            raise AssertionError('%r is still open' % name(window))

    def end(self):
        """Ends the program as its user does: Z結束 and Yes to the question. Its exit status
        must be 0, and a program that ended before tells what it said."""
        try:
            if self.process.poll() is None:
                left_open = [name(w) for w in children(self.app)
                             if w != self.main and 'showing' in states(w)]
                if left_open:
                    self.kill()
                    raise AssertionError('windows left open: %s' % left_open)
                activate('fmKRV0402')
                press('alt+z')
                question = wait_until(lambda: next(
                    (w for w in children(self.app) if role(w) in ('alert', 'dialog')
                     and 'showing' in states(w) and find_all(w, 'push button')), None), 10)
                if question is not None:
                    buttons = find_all(question, 'push button')
                    yes = [b for b in buttons if name(b).startswith(('是', 'Yes'))]
                    press_button(yes[0] if yes else buttons[0])
                try:
                    self.process.wait(20)
                except subprocess.TimeoutExpired:
                    self.kill()
                    raise AssertionError('the program did not end; it said:\n' + self.output())
            if self.process.returncode != 0:
                raise AssertionError('the program ended with status %s; it said:\n%s'
                                     % (self.process.returncode, self.output()))
        finally:
            self.log.close()
            shutil.rmtree(self.workdir, ignore_errors=True)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def require_bus():
    """Skips the test when no accessibility bus answers in this session."""
    try:
        desktop = Atspi.get_desktop(0)
        desktop.get_child_count()
        Atspi.EventListener.new(lambda e: None).register('window:activate')
    except GLib.Error as error:
        skip('the accessibility bus does not start here: %s' % error)


def start_program():
    require_bus()
    return Program(ARGS.program, ARGS.demodata)
