#!/usr/bin/env python3
"""Checks what annotix makes of the comments of real files.

For every PDF given (or found in the folders given) it runs `annotix
comments`, `annotix csv --columns all` and `annotix summarize` in all five
layouts, and reports:
  - a comment, reply or review state that is blank (no author, text and
    date, and at the top no rectangle) while its annotation holds any of
    them, or whose text is empty while its annotation has text or rich text;
  - an annotation of a comment kind that no listing shows;
  - a CSV that a CSV reader cannot read, with another number of rows than
    there are comments and replies, or with a blank row for a comment that
    is not blank;
  - a summary that qpdf, pdftoppm or mutool reject, that lacks the text of
    a comment, or that has a connector or number off its sheet.
Exit status 1 when anything was reported.

usage: check_comments.py [--annotix PATH] FILE.pdf|FOLDER ...
"""
import argparse
import csv
import json
import os
import re
import subprocess
import sys
import tempfile

KINDS = {"Text", "FreeText", "Line", "Square", "Circle", "Polygon", "PolyLine", "Highlight", "Underline",
         "Squiggly", "StrikeOut", "Stamp", "Caret", "Ink", "FileAttachment", "Projection"}
LAYOUTS = ["connectors-separate", "connectors-single", "comments-only", "numbers-separate", "numbers-single"]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, timeout=600, **kw)


class Objects:
    """The objects of a file as qpdf's JSON gives them."""

    def __init__(self, path):
        out = run(["qpdf", "--json=2", "--json-key=objects", path]).stdout
        self.objects = json.loads(out)["qpdf"][1] if out else {}

    def get(self, value):
        while isinstance(value, str) and value.endswith(" R"):
            value = self.objects.get("obj:" + value, {}).get("value")
        return value

    def dict_of(self, ref):
        value = self.get(ref)
        return value if isinstance(value, dict) else {}

    def text(self, d, key):
        v = self.get(d.get(key))
        if isinstance(v, str) and v[:2] in ("u:", "b:"):
            return v[2:] if v[0] == "u" else bytes.fromhex(v[2:]).decode("latin-1")
        return ""

    def name(self, d, key):
        v = self.get(d.get(key))
        if isinstance(v, str) and v.startswith("/"):
            return v[1:]
        return self.text(d, key)


def page_annotations(objs, path):
    """Per page (1-based), the ids of the annotations listed in /Annots."""
    out = run(["qpdf", "--json=2", "--json-key=pages", path]).stdout
    pages = json.loads(out).get("pages", []) if out else []
    result = []
    for page in pages:
        annots = objs.get(objs.dict_of(page["object"]).get("/Annots"))
        result.append([a for a in annots or [] if isinstance(a, str) and a.endswith(" R")])
    return result


def is_comment(objs, ref):
    d = objs.dict_of(ref)
    if objs.name(d, "/Subtype") not in KINDS or objs.name(d, "/StateModel") == "Marked":
        return False
    rt = objs.name(d, "/RT")
    return not ("/IRT" in d and rt and rt != "R")


def holds_anything(objs, ref):
    d = objs.dict_of(ref)
    return any(objs.text(d, k) for k in ("/T", "/Contents", "/RC", "/M"))


def rich_text_words(objs, ref):
    rc = objs.text(objs.dict_of(ref), "/RC")
    return re.sub(r"<[^>]*>|&[^;]*;|\s", "", rc)


def walk(record, depth=0, path="replies"):
    yield record, depth, path
    for child in record.get("replies", []):
        yield from walk(child, depth + 1, path)
    for child in record.get("reviewStates", []):
        yield from walk(child, depth + 1, "reviewStates")


class Checker:
    def __init__(self, annotix, scratch):
        self.annotix = annotix
        self.scratch = scratch
        self.problems = 0

    def report(self, path, text):
        self.problems += 1
        print(f"{os.path.basename(path)}: {text}")

    def check(self, path):
        config = ["--config-dir", os.path.join(self.scratch, "config")]
        objs = Objects(path)
        listed = page_annotations(objs, path)

        got = run([self.annotix, *config, "comments", path])
        if got.returncode == 11:
            print(f"{os.path.basename(path)}: the document does not permit reading its comments")
            return
        if got.returncode != 0:
            self.report(path, f"comments: status {got.returncode}: {got.stderr.decode()[:200]}")
            return
        lines = [json.loads(line) for line in got.stdout.decode().splitlines()]
        seen = set()
        rows_expected = set()
        blank = 0
        blank_rows = 0  # rows the CSV may leave without author, text, date and subject
        for top in lines:
            for r, depth, where in walk(top):
                seen.add(r.get("id"))
                rect = r.get("rect", [0, 0, 0, 0])
                if where == "replies":
                    key = (r.get("id"), r["page"]) if r.get("id") is None else r.get("id")
                    if key not in rows_expected and not (r["author"] or r["contents"] or r["modified"]
                                                         or r["subject"]):
                        blank_rows += 1
                    rows_expected.add(key)
                if not (r["author"] or r["contents"] or r["modified"]) and (depth or not any(rect)):
                    blank += 1
                    if r.get("id") is None or holds_anything(objs, r.get("id")):
                        self.report(path, f"blank record for {r.get('id')} on page {r['page']}")
                if r.get("id") and not r["contents"] and (objs.text(objs.dict_of(r.get("id")), "/Contents").strip()
                                                      or rich_text_words(objs, r.get("id"))):
                    self.report(path, f"{r.get('id')} on page {r['page']}: its text is not shown")
        for number, refs in enumerate(listed, 1):
            for ref in refs:
                if is_comment(objs, ref) and ref not in seen:
                    self.report(path, f"{ref} on page {number} is listed nowhere")

        self.check_csv(path, config, len(rows_expected), blank_rows)
        texts = [re.sub(r"\s", "", t["contents"])[:24] for t in lines if t["contents"].strip()]
        for layout in LAYOUTS:
            self.check_summary(path, config, layout, texts)

    def check_csv(self, path, config, expected, blank):
        out = os.path.join(self.scratch, "out.csv")
        if os.path.exists(out):
            os.remove(out)
        got = run([self.annotix, *config, "csv", path, "--columns", "all", "--sort", "page", "--pages", "all",
                   "--type", "all", "--no-open", "-o", out])
        if got.returncode == 11:
            print(f"{os.path.basename(path)}: csv: the document does not permit it")
            return
        if got.returncode != 0:
            self.report(path, f"csv: status {got.returncode}: {got.stderr.decode()[:200]}")
            return
        with open(out, newline="", encoding="utf-8-sig") as f:
            rows = list(csv.DictReader(f))
        if len(rows) != expected:
            self.report(path, f"csv: {len(rows)} rows for {expected} comments and replies")
        empty = [r for r in rows
                 if not any(r.get(k) for k in ("Author", "Comments", "Modification Date", "Subject"))]
        if len(empty) > blank:
            self.report(path, f"csv: {len(empty)} blank rows for {blank} comments without any of those")

    def check_summary(self, path, config, layout, texts):
        out = os.path.join(self.scratch, layout + ".pdf")
        got = run([self.annotix, *config, "summarize", path, "--defaults", "--layout", layout, "--pages", "all",
                   "--empty-pages", "-o", out])
        if got.returncode == 11:
            print(f"{os.path.basename(path)}: {layout}: the document does not permit it")
            return
        if got.returncode != 0:
            self.report(path, f"{layout}: status {got.returncode}: {got.stderr.decode()[:200]}")
            return
        check = run(["qpdf", "--check", out])
        if check.returncode != 0:
            self.report(path, f"{layout}: qpdf --check: {check.stdout.decode()[-200:]}")
        ppm = run(["pdftoppm", "-r", "10", "-png", out, os.path.join(self.scratch, "page")])
        # The source pages' own fonts may draw warnings; errors are ours.
        if ppm.returncode != 0 or b"Error" in ppm.stderr:
            self.report(path, f"{layout}: pdftoppm: {ppm.stderr.decode()[:200]}")
        draw = run(["mutool", "draw", "-r", "10", "-o", os.path.join(self.scratch, "m%d.png"), out])
        if draw.returncode != 0 or b"error" in draw.stderr:
            self.report(path, f"{layout}: mutool draw: {draw.stderr.decode()[:200]}")
        # On single pages the source page's lines and the list's lines
        # share heights: each half is read on its own.
        width = 612  # Letter, the first-start paper
        halves = [["-x", "0", "-W", str(width)], ["-x", str(width), "-W", "100000"]] if "single" in layout else [[]]
        text = "".join(re.sub(r"\s", "", run(["pdftotext", *crop, "-y", "0", "-H", "100000", out, "-"] if crop
                                                else ["pdftotext", out, "-"]).stdout.decode("utf-8", "replace"))
                       for crop in halves)
        for t in texts:
            if t not in text:
                self.report(path, f"{layout}: text {t!r} missing")
        self.check_guides(path, out, layout)

    def check_guides(self, path, out, layout):
        qdf = run(["qpdf", "--qdf", "--object-streams=disable", out, "-"]).stdout.decode("latin-1")
        boxes = [tuple(map(float, m.split())) for m in re.findall(r"/MediaBox \[\s*([-\d.\s]+)\]", qdf)]
        streams = re.findall(r"%% Contents for page (\d+)\n.*?stream\n(.*?)endstream", qdf, re.S)
        placed = {number for number, stream in streams if "/P1 Do" in stream}
        for number, stream in streams:
            page = int(number) - 1
            if page >= len(boxes):
                continue
            x0, y0, x1, y1 = boxes[page]

            def inside(x, y):
                return x0 - 0.01 <= x <= x1 + 0.01 and y0 - 0.01 <= y <= y1 + 0.01

            for m in re.finditer(r"/R0 gs [\d.]+ w [-\d. ]+ RG ([-\d.]+) ([-\d.]+) m ([-\d.]+) ([-\d.]+) l S", stream):
                ax, ay, bx, by = map(float, m.groups())
                # On a spread each page carries the whole line: its own end lies on it.
                if layout == "connectors-separate":
                    ends = [inside(ax, ay)] if number in placed else [inside(bx, by)]
                else:
                    ends = [inside(ax, ay), inside(bx, by)]
                if not all(ends):
                    self.report(path, f"{layout}: page {number}: a connector off the sheet: {m.group(0)}")
            for m in re.finditer(r"q 0\.9804 0\.9804 0\.8627 rg ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) re f", stream):
                x, y, w, h = map(float, m.groups())
                if not (inside(x, y) and inside(x + w, y + h)):
                    self.report(path, f"{layout}: page {number}: a number off the sheet: {m.group(0)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--annotix", default=os.path.join(here, "..", "build", "bin", "annotix"))
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()
    files = []
    for item in args.inputs:
        if os.path.isdir(item):
            files += sorted(os.path.join(item, n) for n in os.listdir(item) if n.lower().endswith(".pdf"))
        else:
            files.append(item)
    with tempfile.TemporaryDirectory() as scratch:
        checker = Checker(os.path.abspath(args.annotix), scratch)
        for path in files:
            checker.check(path)
    print(f"{len(files)} files, {checker.problems} problems")
    return 1 if checker.problems else 0


if __name__ == "__main__":
    sys.exit(main())
