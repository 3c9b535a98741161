#!/usr/bin/env python3
"""Makes edited.xlsx and edited.ods, the fixtures of the LibreOffice update test: the sample
markbook's universal CSV export with the EDITS below made to it, opened by LibreOffice Calc
(the markbook's text columns as text, the task columns as numbers where they hold one) and saved
by it as .xlsx and as .ods. Run once from the project root with LibreOffice installed:

    tests/exchange/sheets/make_edited.py build/src/cli/qotally-cli
"""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

# (family, given, column header, new text)
EDITS = [
    ("Abbott", "Amelia", "Test 1", "33"),
    ("Abbott", "Amelia", "Comment", "Tr\u00e8s appliqu\u00e9e \u2014 bravo, Ren\u00e9e!"),
    ("Haddad", "Dana", "Note", "Premi\u00e8re ligne\nDeuxi\u00e8me ligne \u00e0 c\u00f4t\u00e9"),
    ("Varga", "Jade", "Test 1", "Abs"),
]

TEXT_COLUMNS = {"Class", "Teacher", "Family", "Given", "Gender", "Note", "Comment",
                "Teacher Family", "Teacher Given", "Year", "Course", "Preferred", "Flag", "SID"}


def main():
    cli = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(os.path.dirname(here)))
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "sample.mk")
        shutil.copy(os.path.join(root, "resources/sample/sample.mk"), book)
        exported = os.path.join(tmp, "sample.csv")
        subprocess.run([os.path.abspath(cli), "export", book, exported], check=True)
        with open(exported, encoding="cp1252", newline="") as f:
            rows = list(csv.reader(f))
        header = rows[0]
        for family, given, column, text in EDITS:
            k = header.index(column)
            row = next(r for r in rows[2:] if r[2] == family and r[3] == given)
            row[k] = text
        edited = os.path.join(tmp, "edited.csv")
        with open(edited, "w", encoding="utf-8", newline="") as f:
            csv.writer(f, lineterminator="\r\n").writerows(rows)
        formats = "/".join("%d/%d" % (i + 1, 2 if h in TEXT_COLUMNS or h.endswith(" Level")
                                      else 1) for i, h in enumerate(header))
        for kind in ("xlsx", "ods"):
            subprocess.run(["soffice", "-env:UserInstallation=file://" + tmp + "/lo",
                            "--headless", "--infilter=CSV:44,34,76,1," + formats,
                            "--convert-to", kind, "--outdir", tmp, edited], check=True)
            shutil.copy(os.path.join(tmp, "edited." + kind), os.path.join(here, "edited." + kind))


main()
