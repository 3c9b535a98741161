#!/usr/bin/env python3
"""Writes realistic.mk: the sample course grown to 81 students in three classes of 27, with the
names a real school roll has (accents, hyphens, particles, long family names), notes of several
lines and report comments, and longer task names. Run it only to change the fixture; the tests
read the committed file."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "..", "..", "resources", "sample", "sample.mk")

FAMILY = ["Fitzgerald-Hargreaves", "Van der Merwe", "\u0152hlenschl\u00e4ger", "M\u00fcller",
          "O'Sullivan", "Nguy\u1ec5n", "Kowalczyk", "Da Silva", "Andr\u00e9", "Bj\u00f6rnsson",
          "Ch\u00e1vez", "Dubois", "Eriksen", "Fern\u00e1ndez", "Gr\u00fcnewald", "Haddad",
          "Ibrahim", "Jankovi\u0107", "Kr\u00fcger", "Lef\u00e8vre", "MacDonald", "N\u00fa\u00f1ez",
          "Okafor", "Papadopoulos", "Quint\u00e3o", "Rossi", "St-Pierre"]
GIVEN = ["Siobh\u00e1n", "Ethan", "Ruby", "Zo\u00eb", "Aoife", "Minh", "Zofia", "Jo\u00e3o",
         "Ren\u00e9e", "Sigr\u00fan", "In\u00e9s", "Ma\u00eblle", "S\u00f8ren", "Luc\u00eda",
         "J\u00fcrgen", "Yara", "Amira", "Du\u0161an", "Leonie", "Ana\u00efs", "Callum",
         "Bego\u00f1a", "Chidi", "Eleni", "Beatriz", "Giulia", "Chlo\u00e9"]


def cp(text):
    # Markbook text is Windows-1252; the few letters it lacks fall back to their base letter.
    return text.replace("\u1ec5", "e").replace("\u0107", "c").encode("cp1252")


def main(out):
    lines = open(SAMPLE, "rb").read().split(b"\r\n")
    count = int(lines[2 + int(lines[1])])
    start = 3 + int(lines[1])
    students = [l.split(b"\t") for l in lines[start:start + count]]
    head, tail = lines[:start - 1], lines[start + count:]
    made = []
    create = 90
    for i in range(81):
        f = list(students[i % count])
        if i >= count:
            f[2] = str(create).encode()
            create += 1
        family, given = FAMILY[i % 27], GIVEN[(i * 7) % 27]
        if i >= 27:
            family = FAMILY[(i * 5 + 3) % 27]
        f[0] = str(i + 1).encode()
        f[3], f[4] = cp(family), cp(given)
        f[1] = f[3] + b" " + f[4]
        f[6] = b"S%05d" % (25000 + 13 * i)
        f[11] = str(i // 27 + 1).encode()
        f[7] = b""
        f[8] = b""
        if i % 9 == 4:
            f[7] = cp("Away for two weeks in Term 2.\u00e6Parent meeting in week 4.").replace(
                b"\xc3\xa6", b"\xe6")
        if i % 6 == 1:
            # Notes and comments are kept in their stored form, which plain letters share.
            f[8] = cp("Shows a clear understanding of forces and motion and writes up practical "
                      "work with care; the next step is to check units in every answer.")
        made.append(b"\t".join(f))
    out_lines = head + [str(len(made)).encode()] + made + tail
    text = b"\r\n".join(out_lines)
    # Longer task names, as teachers write them.
    for old, new in [(b"\tTest 1\t", b"\tForces Test\t"), (b"\tTest 2\t", b"\tSemester Examination\t"),
                     (b"\tPractical\t", b"\tPractical Investigation\t"),
                     (b"\tWeighted\t", b"\tWeighted Total\t")]:
        text = text.replace(old, new, 1)
    # The markbook's next creation number follows the new students.
    text = text.replace(b"\tMethod Defaults\t0\t0\t89\t", b"\tMethod Defaults\t0\t0\t%d\t" % (create - 1), 1)
    open(out, "wb").write(text)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "realistic.mk"))
