#!/usr/bin/python3
# Completes every open reminder of a folder of reminder lists with todoman
# (`todoman done`), as a user of todoman would, and prints what todoman then
# lists, completed ones included, one JSON array a line: list, title, due (in
# UTC, empty without one), completed. Runs todoman with a configuration of
# its own in a temporary folder; the folder's files are changed in place.
# With a second argument "list", completes nothing: only lists.
import datetime, json, os, subprocess, sys, tempfile

root = os.path.abspath(sys.argv[1])
with tempfile.TemporaryDirectory() as home:
    os.makedirs(os.path.join(home, "todoman"))
    with open(os.path.join(home, "todoman", "config.py"), "w", encoding="utf-8") as f:
        f.write('path = "%s/*"\ndate_format = "%%Y-%%m-%%d"\ntime_format = "%%H:%%M"\n' % root)
        f.write('cache_path = "%s/cache.sqlite"\n' % home)
    env = dict(os.environ, XDG_CONFIG_HOME=home)

    def todoman(*args):
        run = subprocess.run(["/usr/bin/todoman", *args], env=env, check=True, capture_output=True, text=True)
        if run.stderr.strip():
            sys.exit("todoman said: " + run.stderr)  # a file it could not read, say
        return run.stdout

    open_ids = [str(t["id"]) for t in json.loads(todoman("--porcelain", "list"))]
    if open_ids and sys.argv[2:] != ["list"]:
        todoman("done", *open_ids)
    rows = []
    for t in json.loads(todoman("--porcelain", "list", "--status", "ANY")):
        due = ""
        if t["due"] is not None:
            due = datetime.datetime.fromtimestamp(t["due"], datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
        rows.append([t["list"], t["summary"], due, t["completed"]])
for row in sorted(rows):
    print(json.dumps(row, ensure_ascii=False))
