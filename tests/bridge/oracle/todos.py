#!/usr/bin/python3
# Prints what an independent RFC 5545 reader (python3-icalendar with
# python3-recurring-ical-events) finds in the VTODOs of a folder of .ics
# files, one JSON array a line:
#   ["todo", UID, RECURRENCE-ID, DTSTART, DUE, STATUS, valid]
#   ["occurrence", UID, DTSTART or DUE, STATUS]
#   ["due", UID, DTSTART or DUE, DUE, STATUS] for each occurrence: its due
#                            time as the reader gives it (DUE, or DTSTART
#                            plus DURATION)
#   ["refused", FILE, ERROR] for a file whose occurrences the reader refuses,
#                            or that python3-vobject refuses as invalid (a
#                            property given twice that may occur once, DUE
#                            beside DURATION)
# A time is written as its instant in UTC and its kind: "…Z utc", "…Z tz NAME",
# "…Z floating" (read in the local zone, TZ), "…Z date" (local midnight); ""
# when absent. `valid`: DUE is later than DTSTART and of its value type
# (RFC 5545 3.8.2.3), or one of them is absent. Occurrences are those of
# the years 1970 to 2100, moved ones in their new place.
import datetime, glob, json, os, sys
import icalendar, recurring_ical_events, vobject
from icaltime import instant

folder = sys.argv[1]

def text(component, name):
    if name not in component:
        return ""
    value = component.decoded(name)
    when = instant(value).strftime("%Y-%m-%dT%H:%M:%SZ")
    if not isinstance(value, datetime.datetime):
        return when + " date"
    if value.tzinfo is None:
        return when + " floating"
    tzid = component[name].params.get("TZID")
    return when + (" tz " + tzid if tzid else " utc")

def valid(component):
    if "DTSTART" not in component or "DUE" not in component:
        return True
    start, due = component.decoded("DTSTART"), component.decoded("DUE")
    if isinstance(start, datetime.datetime) != isinstance(due, datetime.datetime):
        return False
    return instant(due) > instant(start)

rows = []
span = (datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc), datetime.datetime(2100, 1, 1, tzinfo=datetime.timezone.utc))
for path in sorted(glob.glob(os.path.join(folder, "*.ics"))):
    with open(path, "rb") as f:
        data = f.read()
    calendar = icalendar.Calendar.from_ical(data)
    try:
        for component in vobject.readComponents(data.decode("utf-8"), validate=True):
            component.validate()
    except Exception as error:
        rows.append(["refused", os.path.basename(path), "vobject: " + repr(error)])
    for todo in calendar.walk("VTODO"):
        rows.append(["todo", str(todo.get("UID", "")), text(todo, "RECURRENCE-ID"), text(todo, "DTSTART"),
                     text(todo, "DUE"), str(todo.get("STATUS", "")), valid(todo)])
    try:
        for todo in recurring_ical_events.of(calendar, components=["VTODO"]).between(*span):
            when = text(todo, "DTSTART") or text(todo, "DUE")
            rows.append(["occurrence", str(todo.get("UID", "")), when.split(" ")[0], str(todo.get("STATUS", ""))])
            rows.append(["due", str(todo.get("UID", "")), when.split(" ")[0], text(todo, "DUE").split(" ")[0],
                         str(todo.get("STATUS", ""))])
    except Exception as error:  # the reader refuses the file (a DUE before its DTSTART, say)
        rows.append(["refused", os.path.basename(path), repr(error)])
for row in sorted(rows):
    print(json.dumps(row, ensure_ascii=False))
