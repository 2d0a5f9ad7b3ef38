# The instant in UTC of an iCalendar DATE or DATE-TIME as python3-icalendar
# decodes it: a floating time is read in the local zone (TZ), a DATE as
# local midnight. Shared by the reference readers of this folder.
import datetime

def instant(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            value = value.astimezone()  # floating: local time
        return value.astimezone(datetime.timezone.utc)
    return datetime.datetime(value.year, value.month, value.day).astimezone().astimezone(datetime.timezone.utc)
