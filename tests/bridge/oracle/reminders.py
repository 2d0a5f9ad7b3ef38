#!/usr/bin/python3
# Prints the reminders an independent RFC 5545 reader (python3-icalendar)
# finds in a folder of reminder lists (vdir style: one folder a list, its
# title in a "displayname" file, else the folder's name), one JSON array a
# line: list, title, due, completed, priority, notes. Dues in UTC; a DATE or
# a floating time is read in the local zone (TZ). Completed: STATUS says so,
# or, without a STATUS, a COMPLETED time is present (RFC 5545 3.8.1.11,
# 3.8.2.1).
import datetime, glob, json, os, sys
import icalendar
from icaltime import instant

root = sys.argv[1]

rows = []
for folder in sorted(glob.glob(os.path.join(root, "*", ""))):
    name_file = os.path.join(folder, "displayname")
    title = os.path.basename(os.path.dirname(folder))
    if os.path.exists(name_file):
        with open(name_file, encoding="utf-8") as f:
            title = f.readline().strip() or title
    for path in sorted(glob.glob(os.path.join(folder, "*.ics"))):
        with open(path, "rb") as f:
            calendar = icalendar.Calendar.from_ical(f.read())
        for todo in calendar.walk("VTODO"):
            due = ""
            if "DUE" in todo:
                due = instant(todo.decoded("DUE")).strftime("%Y-%m-%dT%H:%M:%SZ")
            status = str(todo.get("STATUS", "")).strip().upper()
            completed = status == "COMPLETED" if status else "COMPLETED" in todo
            priority = int(todo.get("PRIORITY", 0))
            rows.append([title, str(todo.get("SUMMARY", "")), due, completed, priority,
                         str(todo.get("DESCRIPTION", ""))])
for row in sorted(rows):
    print(json.dumps(row, ensure_ascii=False))
