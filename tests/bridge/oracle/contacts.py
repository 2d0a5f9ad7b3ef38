#!/usr/bin/python3
# Prints the people an independent vCard reader (python3-vobject) finds in a
# contacts folder (its own .vcf files and those of its sub-folders), one JSON
# array a line: uid (empty without one), given name, family name, nickname
# (the first), organization (ORG's first part), e-mail addresses and phone
# numbers in file order (a "mailto:"/"tel:" URI given as its address or
# number), whether there is a photo. Groups are left out.
import glob, json, os, sys
import vobject

root = sys.argv[1]

def texts(card, name):
    return [str(p.value).strip() for p in card.contents.get(name, [])]

def strip(value, scheme):
    return value[len(scheme):] if value.lower().startswith(scheme) else value

rows = []
files = sorted(glob.glob(os.path.join(root, "*.vcf"))) + sorted(glob.glob(os.path.join(root, "*", "*.vcf")))
for path in files:
    with open(path, encoding="utf-8") as f:
        for card in vobject.readComponents(f.read()):
            kind = (texts(card, "kind") + texts(card, "x-addressbookserver-kind") + [""])[0]
            if kind.lower() == "group":
                continue
            given = family = ""
            if "n" in card.contents:
                name = card.n.value
                join = lambda part: " ".join(part) if isinstance(part, list) else part
                given, family = join(name.given).strip(), join(name.family).strip()
            else:
                given = (texts(card, "fn") + [""])[0]
            org = ""
            if "org" in card.contents:
                org = card.org.value[0].strip() if card.org.value else ""
            nickname = (texts(card, "nickname") + [""])[0].split(",")[0].strip()
            emails = [strip(v, "mailto:") for v in texts(card, "email") if strip(v, "mailto:")]
            phones = [strip(v, "tel:") for v in texts(card, "tel") if strip(v, "tel:")]
            rows.append([(texts(card, "uid") + [""])[0], given, family, nickname, org, emails, phones,
                         "photo" in card.contents])
for row in sorted(rows):
    print(json.dumps(row, ensure_ascii=False))
