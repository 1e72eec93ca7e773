#!/usr/bin/python3
"""Prints, as JSON, the lists a program shows on the accessibility bus, as a screen reader reads them:
each list's number of items and its first items with their names and states. Only the first items are
read, so a list of a million costs no more than one of ten.

The program joins the bus a moment after it starts, later on a busy machine, so it is looked for
until WAIT seconds have passed. Each call to it may take as long: it answers between its own events.

usage: read_accessible.py PID [ITEMS] [WAIT]"""
import json
import sys
import time

import pyatspi


def application(pid, wait):
    until = time.monotonic() + wait
    while True:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        if time.monotonic() > until:
            return None
        time.sleep(0.1)


def lists(node, found):
    if node is None:
        return
    if node.getRole() == pyatspi.ROLE_LIST:
        found.append(node)
        return
    for child in node:
        lists(child, found)


def item(child):
    state = child.getState()
    return {
        "name": child.name,
        "description": child.description,
        "role": child.getRoleName(),
        "focused": state.contains(pyatspi.STATE_FOCUSED),
        "selected": state.contains(pyatspi.STATE_SELECTED),
        "showing": state.contains(pyatspi.STATE_SHOWING),
    }


def main():
    pid = int(sys.argv[1])
    most = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    wait = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    # The library's own bound on a call is under a second, and only longer while a program starts.
    pyatspi.setTimeout(wait * 1000, wait * 1000)
    app = application(pid, wait)
    if app is None:
        sys.exit("no program with process id %d on the accessibility bus after %d s" % (pid, wait))
    found = []
    lists(app, found)
    out = []
    for node in found:
        count = node.childCount
        out.append({"items": count, "first": [item(node.getChildAtIndex(i)) for i in range(min(count, most))]})
    json.dump(out, sys.stdout)


main()
