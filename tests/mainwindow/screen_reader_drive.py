"""Drives the softphone as a screen reader does, through the accessibility bus:
logs in, then activates the tab "通讯录" and checks that its page, and only
its page, shows.  Run inside dbus-run-session on an X display:
    screen_reader_drive.py PROGRAM FOLDER PHONE PASSWORD
"""
import os
import subprocess
import sys
import time

LAUNCHER = '/usr/libexec/at-spi-bus-launcher'


def wait_for(find, what, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit('not found: ' + what)


def nodes(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from nodes(child)


def find_node(root, role, name):
    for node in nodes(root):
        if node.getRoleName() == role and node.name.replace(' ', '') == name:
            return node
    return None


def has_state(node, state):
    return node.getState().contains(state)


def main():
    program, folder, phone, password = sys.argv[1:5]
    launcher = subprocess.Popen([LAUNCHER, '--launch-immediately'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    import pyatspi  # the accessibility bus must exist first

    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb')
    softphone = subprocess.Popen([program], cwd=folder, env=environment)
    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                child = desktop.getChildAtIndex(index)
                if child is not None and child.name == os.path.basename(program):
                    return child
            return None

        app = wait_for(application, 'the program on the accessibility bus')
        user = wait_for(lambda: find_node(app, 'text', ''), 'the number field')
        secret = wait_for(lambda: find_node(app, 'password text', ''), 'the password field')
        user.queryEditableText().setTextContents(phone)
        secret.queryEditableText().setTextContents(password)
        find_node(app, 'push button', '登录').queryAction().doAction(0)

        # Options that are not exclusive by themselves read as check boxes.
        contacts = wait_for(lambda: find_node(app, 'check box', '通讯录'), 'the tab 通讯录')
        dial = find_node(app, 'check box', '拨号')
        key = wait_for(lambda: find_node(app, 'push button', '1'), 'the dial pad')
        assert has_state(dial, pyatspi.STATE_CHECKED) and has_state(key, pyatspi.STATE_SHOWING)

        contacts.queryAction().doAction(0)
        wait_for(lambda: True if not has_state(key, pyatspi.STATE_SHOWING) else None,
                 'the dial page leaving', 10)
        assert has_state(contacts, pyatspi.STATE_CHECKED), '通讯录 is not chosen'
        assert not has_state(dial, pyatspi.STATE_CHECKED), '拨号 is still chosen'
        add = find_node(app, 'push button', '新建联系人')
        assert has_state(add, pyatspi.STATE_SHOWING), 'the contact page does not show'
        print('ok: 通讯录 shows its page')
    finally:
        softphone.terminate()
        softphone.wait(20)
        launcher.terminate()
        launcher.wait(10)


if __name__ == '__main__':
    main()
