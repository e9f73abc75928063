#!/usr/bin/env python3
"""Times QUENTHAL on sources whose cost could grow faster than their size.

    bench/shapes.py [--quenthal PATH] [--timeout S] [SHAPE ...]

Each shape is written at a few sizes into a scratch folder and compiled
there once; the table gives the source's size, the seconds, the peak memory
(by /usr/bin/time -v) and the bytes written to standard error. Linear cost
shows as a steady time per MB from row to row. A run past the timeout is
killed and shown as such. The first six shapes are refused (an error), so
no host compiler runs; the last five are sound programs whose statements
are listed many times, built with the host compiler.

Shapes:
  table      N GOING FROM statements of one label, listed N times by one
             COMING FROM: N * N entries.
  names      a STATING of one label of N letters that no statement bears,
             beside a statement whose label differs from it in one letter.
  blanks     a statement with no full stop behind it, then N blank lines.
  nodots     N lines of items that cannot be read and have no full stop.
  oneline    N items that cannot be read, on one line.
  labels     one STATING of N labels that no statement bears, on one line.
  calling    a CALLING of 400 arguments listed N times by one STATING.
  entries    a CALLING of 400 arguments run by N dispatch entries.
  text       a text of 84,000 non-ASCII letters listed N times by one STATING.
  chain      N STATINGs, each stating the next twice.
  small      N functions of 60 STATINGs, each listing 60 times a STATING of
             eight small statements.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HEAD = "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\n"


def table(n):
    going = "THE STATEMENT GOING FROM R TO 0 IS LABELED G.\n" * n
    return (HEAD + "THE STATEMENT THAT RETURNS 0 IS LABELED R.\n" + going +
            "THE STATEMENT COMING FROM " + ", ".join(["G"] * n) + " IS LABELED BODY.\n")


def names(n):
    written = "A" * n
    borne = "A" * (n - 1) + "B"
    return (HEAD + "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY.\n"
            "THE STATEMENT STATING " + written + " IS LABELED S.\n"
            "THE STATEMENT THAT RETURNS 0 IS LABELED " + borne + ".\n")


def blanks(n):
    return (HEAD + "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY.\n"
            "THE STATEMENT SAYING 1 IS LABELED X" + "\n" * n + "Y")


def nodots(n):
    return HEAD + "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY.\n" + "THE STATEMENT WRONG\n" * n


def oneline(n):
    return HEAD + "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY.\n" + "WRONG." * n


def labels(n):
    return (HEAD + "THE STATEMENT COMING FROM NOWHERE IS LABELED BODY.\n"
            "THE STATEMENT STATING " + ",".join(["L"] * n) + " IS LABELED S.\n")


def callee(n):
    return ("F IS A FUNCTION OF %d PARAMETERS THAT IMPLEMENTS FB.\nIT USES %d LOCAL VARIABLES.\n"
            "THE STATEMENT THAT RETURNS 0 IS LABELED FZ.\nTHE STATEMENT GOING FROM FZ TO 1 IS LABELED FE.\n"
            "THE STATEMENT COMING FROM FE IS LABELED FB.\n" % (n, n))


def calling(n):
    return (callee(400) + HEAD + "THE STATEMENT CALLING F" + " 1" * 400 + " IS LABELED C.\n"
            "THE STATEMENT STATING " + ", ".join(["C"] * n) + " IS LABELED S.\n"
            "THE STATEMENT GOING FROM S TO 1 IS LABELED E.\nTHE STATEMENT COMING FROM E IS LABELED BODY.\n")


def entries(n):
    going = "".join("THE STATEMENT GOING FROM C TO 0 IS LABELED E%d.\n" % k for k in range(n))
    return (callee(400) + HEAD + "THE STATEMENT CALLING F" + " 1" * 400 + " IS LABELED C.\n" + going +
            "THE STATEMENT COMING FROM " + ", ".join("E%d" % k for k in reversed(range(n))) +
            " IS LABELED BODY.\n")


def text(n):
    return (HEAD + "THE STATEMENT SAYING \"" + "\u20ac" * 84000 + "\" IS LABELED T.\n"
            "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\n"
            "THE STATEMENT STATING Z, " + ", ".join(["T"] * n) + " IS LABELED S.\n"
            "THE STATEMENT GOING FROM S TO 1 IS LABELED E.\nTHE STATEMENT COMING FROM E IS LABELED BODY.\n")


def chain(n):
    links = ""
    for i in range(n):
        following = "S%d" % (i + 1) if i + 1 < n else "INC"
        links += "THE STATEMENT STATING %s, %s IS LABELED S%d.\n" % (following, following, i)
    return (HEAD + "THE STATEMENT IGNORED IS + 1 IS LABELED INC.\n" + links +
            "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\nTHE STATEMENT STATING Z, S0 IS LABELED RUN.\n"
            "THE STATEMENT GOING FROM RUN TO 1 IS LABELED E.\nTHE STATEMENT COMING FROM E IS LABELED BODY.\n")


def small(n):
    s = ""
    for f in range(n):
        s += ("F%d IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\nIT USES 2 LOCAL VARIABLES.\n"
              "THE STATEMENT THAT RETURNS 0 IS LABELED Z.\nTHE STATEMENT IGNORED IS + 1 IS LABELED A.\n"
              "THE STATEMENT NOT 1 IS NOT IGNORED IS LABELED B.\nTHE STATEMENT IGNORED IS * NOT 1 IS LABELED C.\n"
              "THE STATEMENT NOT 2 IS + NOT 1 IS LABELED D.\n"
              "THE STATEMENT STATING Z, A, B, C, D, A, B, C IS LABELED X.\n" % f)
        for j in range(60):
            s += ("THE STATEMENT STATING Z, " + ", ".join(["X"] * 60) + " IS LABELED Y%d.\n"
                  "THE STATEMENT GOING FROM Y%d TO 0 IS LABELED E%d.\n" % (j, j, j))
        s += "THE STATEMENT COMING FROM " + ", ".join("E%d" % j for j in reversed(range(60))) + " IS LABELED BODY.\n"
    return (s + "MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS MB.\nTHE STATEMENT CALLING F0 IS LABELED MC.\n"
            "THE STATEMENT GOING FROM MC TO 0 IS LABELED ME.\nTHE STATEMENT COMING FROM ME IS LABELED MB.\n")


SHAPES = {
    "table": (table, (1000, 2000, 4000, 8000, 20000)),
    "names": (names, (5000, 10000, 20000, 40000)),
    "blanks": (blanks, (25000, 50000, 100000, 1000000)),
    "nodots": (nodots, (12500, 25000, 50000, 100000)),
    "oneline": (oneline, (40000, 80000, 160000)),
    "labels": (labels, (15000, 30000, 150000)),
    "calling": (calling, (450, 1800, 7200)),
    "entries": (entries, (450, 1800, 7200)),
    "text": (text, (998, 3992, 15968)),
    "chain": (chain, (2000, 4000, 8000)),
    "small": (small, (5, 10, 20)),
}


def run(quenthal, path, folder, timeout):
    argv = ["/usr/bin/time", "-v", quenthal, path]
    err_path = os.path.join(folder, "stderr")
    with open(err_path, "wb") as err:
        start = time.perf_counter()
        # In a group of its own, so that a kill takes QUENTHAL with the timer.
        p = subprocess.Popen(argv, cwd=folder, stdout=subprocess.DEVNULL, stderr=err,
                             start_new_session=True)
        try:
            p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            return None
        elapsed = time.perf_counter() - start
    data = open(err_path, "rb").read()
    rss = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", data)
    # /usr/bin/time's own lines come last; what QUENTHAL wrote is before them.
    told = data.rfind(b"\tCommand being timed:")
    return elapsed, int(rss.group(1)) * 1024 if rss else 0, told if told >= 0 else len(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--quenthal", default=os.path.join(here, "..", "build", "check", "bin", "quenthal"))
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("shapes", nargs="*", default=list(SHAPES))
    args = ap.parse_args()
    quenthal = os.path.abspath(args.quenthal)
    print("| shape | N | source MB | seconds | s per MB | peak MB | stderr MB |")
    print("|---|---|---|---|---|---|---|")
    for name in args.shapes:
        make, sizes = SHAPES[name]
        for n in sizes:
            folder = tempfile.mkdtemp(prefix="quenthal-shape-")
            try:
                path = os.path.join(folder, "s.qnt")
                with open(path, "wb") as f:
                    f.write(b"\xff\xfe" + make(n).encode("utf-16-le"))
                size = os.path.getsize(path) / 1e6
                got = run(quenthal, path, folder, args.timeout)
                if got is None:
                    print("| %s | %d | %.2f | killed after %.0f s | | | |" % (name, n, size, args.timeout))
                else:
                    seconds, rss, told = got
                    print("| %s | %d | %.2f | %.2f | %.2f | %.0f | %.2f |" % (
                        name, n, size, seconds, seconds / size, rss / 1e6, told / 1e6))
                sys.stdout.flush()
            finally:
                shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
