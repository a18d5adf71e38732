#!/usr/bin/env python3
"""Runs the hostile cases of inputs.tsv against the annotix command.

Each input is built here, small, from a few PDF objects; the case table says
what the command must make of it. To add a case, add a builder below (a
function returning the file's bytes, or preparing the configuration folder)
and a row to inputs.tsv. (cases.tsv beside it is the table of
make_hostile.py and run_cases.sh, for inputs that cost time and memory.)

    hostile.py --annotix build/bin/annotix [--only NAME] [--keep DIR]
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# A case that runs longer than this has not ended: the input cost more than
# its size warrants (sanitizer builds run several times slower).
LIMIT_SECONDS = 240


# ---- PDF builders ----------------------------------------------------------

def pdf(objects, root=1):
    """A classic PDF of the object bodies, numbered from 1."""
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    return bytes(out)


NOTE = b"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (the note) /T (Reviewer) >>"


def page(parent=2, annots=b"[4 0 R]", box=b"[0 0 612 792]", extra=b""):
    return b"<< /Type /Page /Parent %d 0 R /MediaBox %s /Annots %s %s>>" % (parent, box, annots, extra)


def document(kids=b"[3 0 R]", count=1, page_body=None, annot=NOTE, more=()):
    return pdf([b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids %s /Count %d >>" % (kids, count),
                page_body or page(), annot] + list(more))


def plain():
    return document()


def kids_integers():
    # 200,000 integers among the kids: none is a page.
    return document(kids=b"[3 0 R " + b" ".join(b"%d" % (i % 10) for i in range(200000)) + b"]")


def kids_loop():
    # The root lists itself beside the page.
    return document(kids=b"[2 0 R 3 0 R]")


def kids_shared_nodes():
    # Each level lists the next twice: 2^40 paths down to the page, in 40
    # small objects. What is left: the page from the root, and twice from
    # the last level (a page listed twice shows twice).
    levels = 40
    nodes = []
    first = 5
    for level in range(levels):
        number = first + level
        below = b"3 0 R" if level == levels - 1 else b"%d 0 R" % (number + 1)
        nodes.append(b"<< /Type /Pages /Kids [%s %s] /Count 1 >>" % (below, below))
    return document(kids=b"[3 0 R %d 0 R]" % first, page_body=page(), more=nodes)


def kids_too_deep():
    # A chain of 5,000 page tree nodes, the page at its end and beside it.
    depth = 5000
    first = 5
    nodes = []
    for level in range(depth):
        number = first + level
        below = b"[]" if level == depth - 1 else b"[%d 0 R]" % (number + 1)
        nodes.append(b"<< /Type /Pages /Kids %s /Count 0 >>" % below)
    return document(kids=b"[3 0 R %d 0 R]" % first, more=nodes)


def mediabox_huge():
    return document(page_body=page(box=b"[0 0 1e19 1e19]"))


def cropbox_2p63m1():
    # The largest integer qpdf reads, 2^63 once it is a float.
    return document(page_body=page(extra=b"/CropBox [0 0 9223372036854775807 792] "))


def rect_huge():
    return document(annot=b"<< /Type /Annot /Subtype /Square /Rect [0 0 1e19 9223372036854775807]"
                          b" /Contents (huge) /T (Reviewer) >>")


# Integers beyond 64 bits, which qpdf cannot read: viewers read them as
# real numbers and show the comment.
TWO_TO_THE_63 = b"9223372036854775808"


def rect_2p63():
    return document(annot=b"<< /Type /Annot /Subtype /Text /Rect [0 0 %s 10] /Contents (the note) >>" % TWO_TO_THE_63)


def mediabox_2p63():
    return document(page_body=page(box=b"[0 0 612 %s]" % TWO_TO_THE_63))


def flags_2p63():
    return document(annot=b"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /F 9223372036854775812"
                          b" /Contents (the note) >>")


def kids_2p63():
    return document(kids=b"[3 0 R %s]" % TWO_TO_THE_63)


def object_stream_2p63():
    """Three notes in an object stream, the first with a /Rect of 2^63:
    qpdf loses it and both after it."""
    notes = [b"<< /Type /Annot /Subtype /Text /Rect [0 0 %s 10] /Contents (first) >>" % TWO_TO_THE_63,
             b"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (second) >>",
             b"<< /Type /Annot /Subtype /Text /Rect [100 600 120 620] /Contents (third) >>"]
    header = b" ".join(b"%d %d" % (4 + i, sum(len(n) + 1 for n in notes[:i])) for i in range(len(notes))) + b"\n"
    data = zlib.compress(header + b"".join(n + b"\n" for n in notes))
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               page(annots=b"[4 0 R 5 0 R 6 0 R]"),
               b"<< /Type /ObjStm /N 3 /First %d /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream"
               % (len(header), len(data), data)]
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in zip((1, 2, 3, 7), objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    # A cross-reference stream: type, field 2, field 3 for objects 0 to 8.
    rows = [(0, 0, 255), (1, offsets[0], 0), (1, offsets[1], 0), (1, offsets[2], 0),
            (2, 7, 0), (2, 7, 1), (2, 7, 2), (1, offsets[3], 0), (1, len(out), 0)]
    table = b"".join(bytes([kind]) + field.to_bytes(4, "big") + bytes([index]) for kind, field, index in rows)
    xref = len(out)
    out += (b"8 0 obj\n<< /Type /XRef /Size 9 /W [1 4 1] /Root 1 0 R /Length %d >>\nstream\n%s\nendstream\nendobj\n"
            b"startxref\n%d\n%%%%EOF\n" % (len(table), table, xref))
    return bytes(out)


# ---- Configuration builders ------------------------------------------------

def fifo(name):
    def build(config):
        os.mkfifo(os.path.join(config, name), 0o600)
    return build


fifo_preferences = fifo("preferences.ini")
fifo_settings = fifo("settings.ini")
fifo_registry = fifo("registry.ini")


def fifo_password(config):
    os.mkfifo(os.path.join(os.path.dirname(config), "password"), 0o600)


def dev_zero_settings(config):
    os.symlink("/dev/zero", os.path.join(config, "settings.ini"))


def bad_line(name, section):
    def build(config):
        with open(os.path.join(config, name), "w") as f:
            f.write("[Other]\nKept=1\n[%s]\nthis line has no equals sign\n\xff\n" % section)
    return build


bad_line_preferences = bad_line("preferences.ini", "Annotix")
bad_line_settings = bad_line("settings.ini", "Annotix\\\\CSV")


# ---- Running ---------------------------------------------------------------

def describe(path):
    st = os.lstat(path)
    if stat.S_ISLNK(st.st_mode):
        return "link to " + os.readlink(path)
    if stat.S_ISREG(st.st_mode):
        with open(path, "rb") as f:
            return "file " + f.read().hex()
    return "mode %o" % stat.S_IFMT(st.st_mode)


def check(case, result, folder, config, out, before):
    failures = []
    if result.returncode != case["status"]:
        failures.append("status %d, not %d" % (result.returncode, case["status"]))
    for word in case["checks"]:
        what, _, value = word.partition("=")
        if word.startswith("stderr~"):
            text = word[len("stderr~"):].replace("_", " ")
            if text not in result.stderr:
                failures.append("standard error lacks %r" % text)
        elif what == "comments":
            lines = [l for l in result.stdout.splitlines() if l.strip()]
            if len(lines) != int(value):
                failures.append("%d comments, not %s" % (len(lines), value))
        elif what == "pages":
            got = subprocess.run(["qpdf", "--show-npages", out], capture_output=True, text=True)
            if got.stdout.strip() != value:
                failures.append("%s pages, not %s" % (got.stdout.strip() or "no", value))
        elif what == "sound":
            got = subprocess.run(["qpdf", "--check", out], capture_output=True, text=True)
            if got.returncode != 0:
                failures.append("qpdf --check: " + (got.stdout + got.stderr).strip().splitlines()[-1])
        elif what == "kept":
            now = describe(os.path.join(config, value))
            if now != before[value]:
                failures.append("%s changed: %s" % (value, now))
        elif what == "has":
            name, _, text = value.partition(":")
            with open(os.path.join(config, name), encoding="utf-8", errors="replace") as f:
                if text not in f.read():
                    failures.append("%s lacks %r" % (name, text))
        else:
            failures.append("unknown check " + word)
    return failures


def run_case(case, annotix, root):
    folder = os.path.join(root, case["name"])
    config = os.path.join(folder, "config")
    os.makedirs(config)
    inp = os.path.join(folder, "input.pdf")
    out = os.path.join(folder, "output")
    if case["input"] != "-":
        with open(inp, "wb") as f:
            f.write(globals()[case["input"]]())
    if case["config"] != "-":
        globals()[case["config"]](config)
    before = {name: describe(os.path.join(config, name)) for name in os.listdir(config)}
    words = [w.format(input=inp, out=out, dir=folder) for w in case["command"].split()]
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "xdg"), LC_ALL="C.UTF-8")
    try:
        result = subprocess.run([annotix, *words, "--config-dir", config, "--lang", "en"], cwd=folder, env=env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace",
                                timeout=LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        return ["did not end within %d s" % LIMIT_SECONDS]
    failures = check(case, result, folder, config, out, before)
    if failures and result.stderr:
        failures.append("standard error: " + " | ".join(result.stderr.strip().splitlines()[-3:]))
    return failures


def read_cases():
    cases = []
    with open(os.path.join(HERE, "inputs.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, inp, config, command, status, checks = line.split("\t")
            cases.append({"name": name, "input": inp, "config": config, "command": command,
                          "status": int(status), "checks": [] if checks == "-" else checks.split()})
    return cases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--annotix", required=True)
    parser.add_argument("--only")
    parser.add_argument("--keep", help="build the cases in this folder and leave them there")
    parser.add_argument("--write-inputs", help="only write every input PDF into this folder (fuzz seeds)")
    args = parser.parse_args()
    cases = read_cases()
    if args.write_inputs:
        os.makedirs(args.write_inputs, exist_ok=True)
        for name in sorted({c["input"] for c in cases if c["input"] != "-"}):
            with open(os.path.join(args.write_inputs, name + ".pdf"), "wb") as f:
                f.write(globals()[name]())
        return 0
    root = args.keep or tempfile.mkdtemp(prefix="annotix-hostile-")
    failed = 0
    try:
        for case in cases:
            if args.only and case["name"] != args.only:
                continue
            failures = run_case(case, os.path.abspath(args.annotix), root)
            print(("FAIL " if failures else "ok   ") + case["name"])
            for failure in failures:
                print("     " + failure)
            failed += bool(failures)
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    print("%d of %d cases failed" % (failed, len(cases)) if failed else "all %d cases passed" % len(cases))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
