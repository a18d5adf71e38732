#!/usr/bin/env python3
"""Runs the table of hostile inputs (cases.tsv) against the annotix command.

The inputs are made by make_hostile.py, each once, in the run's folder; each
row then runs in a folder of its own with a fresh configuration folder,
under the row's limits. The table's header says what its columns and checks
mean. To add a case, add a maker to make_hostile.py when no input serves,
and a row to cases.tsv.

    hostile.py --annotix build/bin/annotix [--only NAME...] [--jobs N] [--keep DIR]
"""
import argparse
import concurrent.futures
import csv
import os
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_hostile  # noqa: E402

# A row that runs longer than this has not ended: the input cost more than
# its size warrants (sanitizer builds run several times slower).
LIMIT_SECONDS = 240
CPU_SECONDS = 30


def read_cases():
    cases = []
    with open(os.path.join(HERE, "cases.tsv"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 7:
                raise SystemExit("cases.tsv:%d: %d columns, not 7" % (number, len(fields)))
            name, inp, config, command, status, limits, checks = fields
            if inp != "-" and inp not in make_hostile.PDF_INPUTS:
                raise SystemExit("cases.tsv:%d: no input %r in make_hostile.py" % (number, inp))
            if config != "-" and config not in make_hostile.CONFIGS:
                raise SystemExit("cases.tsv:%d: no configuration %r in make_hostile.py" % (number, config))
            case = {"name": name, "input": inp, "config": config, "command": command, "status": int(status),
                    "as": None, "cpu": CPU_SECONDS, "nosan": False,
                    "checks": [] if checks == "-" else checks.split()}
            for word in [] if limits == "-" else limits.split():
                key, _, value = word.partition("=")
                if key == "as":
                    case["as"] = int(value)
                elif key == "cpu":
                    case["cpu"] = int(value)
                elif word == "nosan":
                    case["nosan"] = True
                else:
                    raise SystemExit("cases.tsv:%d: unknown limit %r" % (number, word))
            cases.append(case)
    names = [c["name"] for c in cases]
    if len(set(names)) != len(names):
        raise SystemExit("cases.tsv: names are not unique")
    return cases


def sanitized(annotix):
    """A sanitizer build reserves terabytes of address space."""
    try:
        linked = subprocess.run(["ldd", annotix], capture_output=True, text=True).stdout
        symbols = subprocess.run(["nm", "-D", annotix], capture_output=True, text=True).stdout
    except OSError:
        return False
    return "asan" in linked or "__asan_init" in symbols


def describe(path):
    st = os.lstat(path)
    if stat.S_ISLNK(st.st_mode):
        return "link to " + os.readlink(path)
    if stat.S_ISREG(st.st_mode):
        with open(path, "rb") as f:
            return "file " + f.read().hex()
    return "mode %o" % stat.S_IFMT(st.st_mode)


def output_of(words):
    """The file after -o, if any."""
    for i, word in enumerate(words[:-1]):
        if word == "-o":
            return words[i + 1]
    return None


def check(case, result, folder, config, out, before, fill):
    failures = []
    if result.returncode != case["status"]:
        failures.append("status %d, not %d" % (result.returncode, case["status"]))
        return failures
    for word in case["checks"]:
        what, _, value = word.partition("=")
        if word.startswith("stderr~"):
            text = fill(word[len("stderr~"):].replace("_", " "))
            if text not in result.stderr:
                failures.append("standard error lacks %r" % text)
        elif what == "last":
            text = fill(value.replace("_", " "))
            lines = result.stderr.rstrip("\n").split("\n")
            if lines[-1] != text:
                failures.append("the last line of standard error is %r, not %r" % (lines[-1], text))
        elif what == "lines":
            lines = len(result.stdout.splitlines())
            if lines != int(value):
                failures.append("%d lines on standard output, not %s" % (lines, value))
        elif what == "rows":
            with open(out, encoding="utf-8-sig", newline="") as f:
                rows = list(csv.reader(f))
            if len(rows) - 1 != int(value):
                failures.append("%d rows after the header, not %s" % (len(rows) - 1, value))
        elif what == "pages":
            got = subprocess.run(["qpdf", "--show-npages", out], capture_output=True, text=True)
            if got.stdout.strip() != value:
                failures.append("%s pages, not %s" % (got.stdout.strip() or "no", value))
        elif what == "stdout<":
            size = len(result.stdout.encode())
            if size > int(value) << 10:
                failures.append("standard output has %d bytes, more than %s KiB" % (size, value))
        elif what == "size<":
            size = os.path.getsize(out)
            if size > int(value) << 10:
                failures.append("the output has %d bytes, more than %s KiB" % (size, value))
        elif what == "sound":
            got = subprocess.run(["qpdf", "--check", out], capture_output=True, text=True)
            if got.returncode != 0:
                failures.append("qpdf --check: " + ((got.stdout + got.stderr).strip().splitlines() or ["?"])[-1])
        elif what == "renders":
            got = subprocess.run(["pdftoppm", "-r", "10", "-l", "3", out, os.path.join(folder, "page")],
                                 capture_output=True, text=True)
            if got.returncode != 0:
                failures.append("pdftoppm cannot render the output: " + got.stderr.strip())
        elif what == "nothing-written":
            beside = os.listdir(os.path.dirname(out))
            if os.path.lexists(out):
                failures.append("the output was written")
            if any(name.startswith(".annotix-") for name in beside):
                failures.append("a temporary file was left beside the output")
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


def limits(case, limit_memory):
    """prlimit's words for the row's limits (rows run from several threads,
    where a child must not run Python code before it starts the program)."""
    words = ["prlimit", "--cpu=%d" % case["cpu"]]
    if limit_memory and case["as"]:
        words.append("--as=%d" % (case["as"] << 20))
    return words + ["--"]


def run_case(case, annotix, root, inputs, limit_memory):
    folder = os.path.join(root, case["name"])
    config = os.path.join(folder, "config")
    os.makedirs(config)
    inp = os.path.join(inputs, case["input"] + ".pdf") if case["input"] != "-" else os.path.join(folder, "none.pdf")
    out = os.path.join(folder, "output")

    def fill(text):
        return text.replace("{input}", inp).replace("{out}", out).replace("{dir}", folder)

    if case["config"] != "-":
        make_hostile.CONFIGS[case["config"]](config)
    before = {name: describe(os.path.join(config, name)) for name in os.listdir(config)}
    words = [fill(w) for w in case["command"].split()]
    out = output_of(words) or out
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "xdg"), LC_ALL="C.UTF-8")
    try:
        result = subprocess.run([*limits(case, limit_memory), annotix, *words, "--config-dir", config, "--lang", "en"],
                                cwd=folder, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                errors="replace", timeout=LIMIT_SECONDS)
    except subprocess.TimeoutExpired:
        return ["did not end within %d s" % LIMIT_SECONDS]
    failures = check(case, result, folder, config, out, before, fill)
    if failures and result.stderr:
        failures.append("standard error: " + " | ".join(result.stderr.strip().splitlines()[-3:]))
    return failures


def make_input(name, folder):
    make_hostile.PDF_INPUTS[name](os.path.join(folder, name + ".pdf"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--annotix", required=True)
    parser.add_argument("--only", nargs="+", help="the rows of these names")
    parser.add_argument("--jobs", type=int, default=3, help="rows run at a time")
    parser.add_argument("--keep", help="run in this folder and leave it there")
    args = parser.parse_args()
    cases = read_cases()
    if args.only:
        unknown = set(args.only) - {c["name"] for c in cases}
        if unknown:
            raise SystemExit("no rows named " + ", ".join(sorted(unknown)))
        cases = [c for c in cases if c["name"] in args.only]
    annotix = os.path.abspath(args.annotix)
    limit_memory = not sanitized(annotix)
    skipped = [c for c in cases if c["nosan"] and not limit_memory]
    cases = [c for c in cases if c not in skipped]
    root = args.keep or tempfile.mkdtemp(prefix="annotix-hostile-")
    failed = 0
    try:
        inputs = os.path.join(root, "inputs")
        os.makedirs(inputs, exist_ok=True)
        needed = sorted({c["input"] for c in cases if c["input"] != "-"})
        with concurrent.futures.ProcessPoolExecutor(max(1, args.jobs)) as pool:
            for made in [pool.submit(make_input, name, inputs) for name in needed]:
                made.result()
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            runs = [pool.submit(run_case, case, annotix, root, inputs, limit_memory) for case in cases]
            for case, run in zip(cases, runs):
                failures = run.result()
                print(("FAIL " if failures else "ok   ") + case["name"], flush=True)
                for failure in failures:
                    print("     " + failure)
                failed += bool(failures)
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    for case in skipped:
        print("skip " + case["name"] + " (needs the address-space limit, which a sanitizer build cannot take)")
    print("%d of %d cases failed" % (failed, len(cases)) if failed else "all %d cases passed" % len(cases))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
