#!/usr/bin/python3
# Writes calendar files in the styles of several producers into a folder:
# zones of their own (IANA, Windows and plain names), all-day and floating
# events, RRULEs of every frequency with COUNT, UNTIL, INTERVAL and BYxxx
# lists, EXDATE, RDATE and moved occurrences (RECURRENCE-ID).
# Usage: make-calendars.py FOLDER FIRST-NUMBER COUNT SEED
import datetime, os, random, sys

folder, first, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
random.seed(seed)

def vtimezone(tzid, std, dst, start_year="1970"):
    if dst is None:
        return ["BEGIN:VTIMEZONE", "TZID:" + tzid, "BEGIN:STANDARD", "DTSTART:%s0101T000000" % start_year,
                "TZOFFSETFROM:" + std, "TZOFFSETTO:" + std, "END:STANDARD", "END:VTIMEZONE"]
    (dst_off, dst_rule, std_rule) = dst
    return ["BEGIN:VTIMEZONE", "TZID:" + tzid,
            "BEGIN:DAYLIGHT", "TZOFFSETFROM:" + std, "TZOFFSETTO:" + dst_off, "DTSTART:%s0301T020000" % start_year,
            "RRULE:" + dst_rule, "END:DAYLIGHT",
            "BEGIN:STANDARD", "TZOFFSETFROM:" + dst_off, "TZOFFSETTO:" + std, "DTSTART:%s1001T030000" % start_year,
            "RRULE:" + std_rule, "END:STANDARD", "END:VTIMEZONE"]

EU = ("+0200", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU")
US = ("-0400", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU")
ZONES = [
    ("Europe/Berlin", vtimezone("Europe/Berlin", "+0100", EU)),
    ("America/New_York", vtimezone("America/New_York", "-0500", US)),
    ("W. Europe Standard Time", vtimezone("W. Europe Standard Time", "+0100", EU, "1601")),
    ("Eastern Standard Time", vtimezone("Eastern Standard Time", "-0500", US, "1601")),
    ("Asia/Tokyo", vtimezone("Asia/Tokyo", "+0900", None)),
    ("UTC", []), ("floating", []),
]
PRODUCERS = [("google", "-//Google Inc//Google Calendar 70.9054//EN", "\r\n"),
             ("outlook", "-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN", "\r\n"),
             ("apple", "-//Apple Inc.//macOS 14.4//EN", "\r\n"),
             ("thunderbird", "-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN", "\r\n"),
             ("khal", "-//PIMUTILS.ORG//NONSGML khal / icalendar //EN", "\n")]
RULES = ["FREQ=DAILY;COUNT=10", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=SU",
         "FREQ=MONTHLY;BYDAY=-1FR", "FREQ=MONTHLY;BYDAY=2MO", "FREQ=MONTHLY;BYMONTHDAY=31", "FREQ=MONTHLY;BYMONTHDAY=-1",
         "FREQ=YEARLY", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "FREQ=WEEKLY;COUNT=25", "FREQ=DAILY;INTERVAL=3",
         "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO",
         "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=1,15", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL=UNTILVALUE",
         "FREQ=WEEKLY;BYDAY=SA;UNTIL=UNTILVALUE", "FREQ=YEARLY;BYYEARDAY=100,-1",
         "FREQ=MONTHLY;BYDAY=TU;BYMONTHDAY=13,14,15,16,17,18,19", "FREQ=WEEKLY;INTERVAL=3;COUNT=12",
         "FREQ=MONTHLY;BYDAY=1SU,3SU", "FREQ=YEARLY;BYMONTH=1,7;BYMONTHDAY=1", "FREQ=DAILY;UNTIL=UNTILVALUE",
         "FREQ=MONTHLY;COUNT=18;BYDAY=WE;BYSETPOS=2", "FREQ=WEEKLY;BYDAY=SU;WKST=MO;COUNT=40"]

for n in range(first, first + count):
    pname, prodid, nl = random.choice(PRODUCERS)
    zname, zdef = random.choice(ZONES)
    allday = random.random() < 0.25
    y, mo, d = random.choice([2023, 2024, 2025, 2026]), random.randint(1, 12), random.randint(1, 28)
    h, mi = random.randint(6, 20), random.choice([0, 15, 30, 45])
    rule = random.choice(RULES)

    def dt(day, h=h, mi=mi):
        if allday:
            return ";VALUE=DATE:" + day.strftime("%Y%m%d")
        stamp = day.strftime("%Y%m%d") + "T%02d%02d00" % (h, mi)
        if zname == "UTC":
            return ":" + stamp + "Z"
        if zname == "floating":
            return ":" + stamp
        return ";TZID=%s:%s" % (zname, stamp)

    start = datetime.date(y, mo, d)
    if "UNTILVALUE" in rule:
        last = start + datetime.timedelta(days=random.randint(20, 500))
        if allday:
            until = last.strftime("%Y%m%d")
        elif zname == "floating":
            until = last.strftime("%Y%m%d") + "T235959"
        else:
            until = last.strftime("%Y%m%d") + "T000000Z"
        rule = rule.replace("UNTILVALUE", until)
    uid = "%s-%d@example.org" % (pname, n)
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:" + prodid]
    if not allday:
        lines += zdef
    master = ["BEGIN:VEVENT", "UID:" + uid, "DTSTAMP:20240101T000000Z", "SUMMARY:%s event %d" % (pname, n),
              "DTSTART" + dt(start)]
    if allday:
        master.append("DTEND;VALUE=DATE:" + (start + datetime.timedelta(days=random.choice([1, 1, 2]))).strftime("%Y%m%d"))
    elif random.random() < 0.5:
        master.append("DURATION:PT%dM" % random.choice([30, 45, 60, 90]))
    else:
        master.append("DTEND" + dt(start, min(h + 1, 23), mi))
    override = []
    if random.random() < 0.85:
        master.append("RRULE:" + rule)
        if random.random() < 0.4:
            master.append("EXDATE" + dt(start))  # the first occurrence cancelled
        if "FREQ=DAILY" in rule and random.random() < 0.5:
            # The second occurrence moved two hours later (a day later when all-day).
            second = start + datetime.timedelta(days=int(rule.split("INTERVAL=")[1].split(";")[0]) if "INTERVAL=" in rule else 1)
            if "BYDAY" not in rule:
                override = ["BEGIN:VEVENT", "UID:" + uid, "DTSTAMP:20240101T000000Z",
                            "RECURRENCE-ID" + dt(second), "SUMMARY:%s event %d (moved)" % (pname, n),
                            "DTSTART" + (dt(second + datetime.timedelta(days=1)) if allday else dt(second, min(h + 2, 23), mi))]
                override += ["DTEND;VALUE=DATE:" + (second + datetime.timedelta(days=2)).strftime("%Y%m%d")] if allday else ["DURATION:PT30M"]
                override.append("END:VEVENT")
    if random.random() < 0.3:
        master.append("RDATE" + dt(start + datetime.timedelta(days=random.randint(40, 200))))
    master.append("END:VEVENT")
    lines += master + override + ["END:VCALENDAR"]
    with open(os.path.join(folder, "%03d-%s.ics" % (n, pname)), "w", newline="") as f:
        f.write(nl.join(lines) + nl)
