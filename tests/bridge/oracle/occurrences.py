#!/usr/bin/python3
# Prints the occurrences an independent RFC 5545 reader (python3-icalendar
# with python3-recurring-ical-events) finds in a folder of .ics files between
# two instants, one line each: "UID START END", times in UTC, all-day and
# floating times read in the local zone (TZ).
import datetime, glob, os, sys
import icalendar, recurring_ical_events
from icaltime import instant

folder, start, end = sys.argv[1], sys.argv[2], sys.argv[3]
parse = lambda text: datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
span_start, span_end = parse(start), parse(end)

lines = []
for path in sorted(glob.glob(os.path.join(folder, "*.ics"))):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    for event in recurring_ical_events.of(calendar).between(span_start, span_end):
        begin = instant(event["DTSTART"].dt)
        finish = instant(event["DTEND"].dt) if "DTEND" in event else begin
        if begin >= span_end or (finish <= span_start and not (begin == finish and begin >= span_start)):
            continue
        lines.append("%s %s %s" % (event["UID"], begin.strftime("%Y-%m-%dT%H:%M:%SZ"), finish.strftime("%Y-%m-%dT%H:%M:%SZ")))
print("\n".join(sorted(lines)))
