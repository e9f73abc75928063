#!/usr/bin/env python3
"""Times the language server on input whose cost could grow faster than its size.

    bench/lsp_shapes.py [--server PATH] [--timeout S] [SHAPE ...]

Each shape is made at a few sizes and fed to one run of quenthal-lsp on its
standard input, after "initialize" and before a hover, "shutdown" and
"exit"; the table gives the input's size, the seconds, the peak memory (by
/usr/bin/time -v), the requests the server answered and whether those
after the shape were. Linear cost shows as a steady time per MB
from row to row. A run past the timeout is killed and shown as such.

Shapes:
  unreadable  a text of N lines, each an item that cannot be read, opened
              and then changed twice.
  objects     one message of N empty objects.
  nested      N headers, each claiming all the bytes that follow it.
  lying       N messages, each with a length one byte more than its body,
              and after each a request: the requests must all be answered.
  program     a program of N labeled statements (gen_source.py mix) opened,
              then changed by one blank in its middle as an editor sends it
              (a range); its peak memory is also told over the size of its
              source (UTF-16), which quenthal compiles.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

URI = "file:///shape.qnt"


def frame(body):
    if isinstance(body, str):
        body = body.encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def message(**fields):
    return json.dumps(dict(jsonrpc="2.0", **fields))


BEFORE = frame(message(id=1, method="initialize", params={})) + frame(message(method="initialized", params={}))
AFTER = (frame(message(id=2, method="textDocument/hover",
                       params={"textDocument": {"uri": URI}, "position": {"line": 0, "character": 0}})) +
         frame(message(id=3, method="shutdown")) + frame(message(method="exit")))


def unreadable(n):
    text = "X.\n" * n
    out = frame(message(method="textDocument/didOpen",
                        params={"textDocument": {"uri": URI, "version": 1, "text": text}}))
    for version in (2, 3):
        out += frame(message(method="textDocument/didChange",
                             params={"textDocument": {"uri": URI, "version": version},
                                     "contentChanges": [{"text": text + " " * version}]}))
    return out


def objects(n):
    return frame('{"jsonrpc":"2.0","method":"$/note","params":[' + "{}," * (n - 1) + "{}]}")


def nested(n):
    return b"".join(b"Content-Length: %08d\r\n\r\n" % ((n - i - 1) * 28) for i in range(n))


def lying(n):
    out = []
    for i in range(n):
        body = message(method="$/note", params={}).encode()
        out.append(b"Content-Length: %d\r\n\r\n" % (len(body) + 1) + body)
        out.append(frame(message(id=10 + i, method="$/ask", params={})))
    return b"".join(out)


def program(n):
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "program.qnt")
        subprocess.run([sys.executable, os.path.join(here, "gen_source.py"), "mix", path, "--statements", str(n)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        source = open(path, "rb").read()
    text = source[2:].decode("utf-16-le")
    lines = text.split("\n")
    middle = len(lines) // 2
    blank = max(lines[middle].find(" "), 0)
    out = frame(message(method="textDocument/didOpen",
                        params={"textDocument": {"uri": URI, "version": 1, "text": text}}))
    at = {"line": middle, "character": blank}
    out += frame(message(method="textDocument/didChange",
                         params={"textDocument": {"uri": URI, "version": 2},
                                 "contentChanges": [{"range": {"start": at, "end": at}, "text": " "}]}))
    return out, len(source)


SHAPES = {
    "unreadable": (unreadable, [200_000, 666_667, 2_000_000]),
    "objects": (objects, [1_000_000, 20_000_000]),
    "nested": (nested, [35_000, 350_000]),
    "lying": (lying, [10_000, 100_000]),
    "program": (program, [100_000, 1_000_000]),
}


def run(server, data, timeout, folder):
    path = os.path.join(folder, "input")
    with open(path, "wb") as f:
        f.write(data)
    times = os.path.join(folder, "time")
    start = time.monotonic()
    with open(path, "rb") as stdin:
        try:
            done = subprocess.run(["/usr/bin/time", "-v", "-o", times, server], stdin=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
    seconds = time.monotonic() - start
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(times).read()).group(1))
    return seconds, peak, done.stdout, done.returncode


def answered(out, id_):
    return re.search(rb'"id":%d[,}]' % id_, out) is not None


def answers(out):
    return len(re.findall(rb'"id":\d+[,}]', out))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", default=os.path.join(here, "..", "build", "check", "bin", "quenthal-lsp"))
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("shapes", nargs="*", default=list(SHAPES))
    args = parser.parse_args()
    print(f"{'shape':<11} {'N':>11} {'MB':>7} {'seconds':>8} {'peak MB':>8} {'answers':>9}  after")
    with tempfile.TemporaryDirectory() as folder:
        for name in args.shapes:
            make, sizes = SHAPES[name]
            for n in sizes:
                made = make(n)
                source = None
                if isinstance(made, tuple):
                    made, source = made
                data = BEFORE + made + AFTER
                result = run(args.server, data, args.timeout, folder)
                mb = len(data) / 1e6
                if result is None:
                    print(f"{name:<11} {n:>11,} {mb:>7.1f} {'killed':>8}")
                    continue
                seconds, peak, out, status = result
                after = "answered" if answered(out, 2) and answered(out, 3) and status == 0 else "LOST"
                print(f"{name:<11} {n:>11,} {mb:>7.1f} {seconds:>8.2f} {peak / 1024:>8.1f} "
                      f"{answers(out):>9,}  {after}" +
                      (f"  (source {source / 1e6:.1f} MB, peak {peak * 1024 / source:.2f} times it)" if source else ""))
                sys.stdout.flush()


if __name__ == "__main__":
    main()
