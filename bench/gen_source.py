#!/usr/bin/env python3
"""Writes source programs for the benchmarks: UTF-16LE with a byte-order mark.

Kinds:
  mix        a program of about --size bytes (or exactly --statements labeled
             statements): many functions of many statements, every statement
             form, long dispatch tables. Every GoingFrom names a statement
             method of its function, every call names a declared function with
             its number of parameters, so the A.CPP that QUENTHAL writes
             compiles. The program is for translating and compiling, not for
             running: its memory indexes are not kept in range.
  table      one function MAIN whose dispatch table has --entries entries.
             With --expect FILE, also writes the func_ and punk_ table texts
             that A.CPP must hold for it.
  long       one function whose items are each --entries long: a STATING of
             that many labels, a CALLING of that many arguments, a SAYING
             text of that many units and a run of that many blanks.
  short      a program of about --size bytes of short statements: functions
             of 1000 one-line statements with short labels and single
             blanks, a few GoingFrom and one COMING FROM each, no texts: the
             most statements per byte, where the model weighs most.
  rest       --size bytes of a mix program behind an item that fails, so the
             parse stops at once and the report line shows the whole text.
  quicksort  MAIN fills all 2817 cells of m with rand() and sorts them with
             QUICKSORT, --rounds times, then prints the cells of the last
             round.

Only the standard library is used.
"""

import argparse
import random
import sys

CELLS = 2817

WORDS = ("LOAD SAVE TAKE PUT ADD SUB STEP TEST LEFT RIGHT BASE COUNT CELL SHOW "
         "ZERO ONE HIGH LOW PIVOT SWAP MARK SCAN FILL SORT SUM MAX MIN NEXT PREV "
         "HEAD TAIL KEEP DROP PUSH PULL TURN WALK JUMP HOLD").split()
TEXTS = ("total so far", "value:", "done", "", "row ", "BEFORE SORT:", "count = ",
         "all good", "next item", "caf\u00e9 cr\u00e8me", "\u03a9 = ", "a \u2192 b",
         "smile \U0001F600", "tab\there", "  spaced  out  ", "x", "end of the list")
OPERATORS = ("NOT", "NOT", "NOT", "+", "+", "-", "<", "<=", ">", ">=", "==", "!=",
             "*", "/", "%")


class Writer:
    """Collects source text and writes it out as UTF-16LE in large pieces."""

    def __init__(self, out):
        self.out = out
        self.parts = []
        self.pending = 0
        self.bytes = 2
        out.write(b"\xff\xfe")

    def add(self, text):
        self.parts.append(text)
        self.pending += len(text)
        if self.pending > 1 << 20:
            self.flush()

    def flush(self):
        data = "".join(self.parts).encode("utf-16-le")
        self.out.write(data)
        self.bytes += len(data)
        self.parts = []
        self.pending = 0

    def size(self):
        # Close enough while writing: most units are BMP characters.
        return self.bytes + 2 * self.pending


class Program:
    def __init__(self, rng, writer):
        self.rng = rng
        self.w = writer
        self.functions = []  # (name, parameterCount) declared so far
        self.statements = 0
        self.serial = 0

    def gap(self):
        r = self.rng.random()
        if r < 0.94:
            return " "
        if r < 0.97:
            return "  "
        if r < 0.985:
            return "\t"
        if r < 0.999:
            return "\r\n    "
        return "\u0d20"  # a blank from the U+0D00 block

    def end(self):
        r = self.rng.random()
        return ".\r\n" if r < 0.9 else (".\n" if r < 0.97 else ".\r\n\r\n")

    def name(self, prefix=""):
        self.serial += 1
        words = self.rng.sample(WORDS, self.rng.choice((1, 1, 2, 2, 3)))
        return prefix + "".join(words) + str(self.serial)

    # Operands. `locals_` is the function's localCount: slots 0 to localCount.
    def named(self, locals_, writable):
        r = self.rng.random()
        if r < 0.25:
            return self.rng.choice(("IGNORED", "IGNORE"))
        if r < 0.75:
            if self.rng.random() < 0.05:
                return "NOT ANYTHING"
            return "NOT %d" % self.rng.randint(0, locals_)
        if r < 0.92 or writable:
            return "NOTHING"
        return "ANYTHING"

    def operand(self, locals_, nonzero=False):
        if self.rng.random() < 0.6:
            return self.named(locals_, False)
        return str(self.rng.randint(1 if nonzero else 0, 3000))

    def statement(self, body, label):
        g = self.gap
        self.w.add("THE" + g() + "STATEMENT" + g() + body + g() + "IS" + g() + "LABELED" + g() +
                   label + self.end())
        self.statements += 1

    def simple(self, locals_, label):
        rng = self.rng
        r = rng.random()
        g = self.gap
        if r < 0.55:
            op = rng.choice(OPERATORS)
            left = self.named(locals_, op == "NOT")
            right = self.operand(locals_, nonzero=op in ("/", "%"))
            if op in ("/", "%") and right == "0":
                right = "1"
            body = left + g() + "IS" + g() + op + g() + right
        elif r < 0.63:
            body = "SAYING" + g() + self.operand(locals_)
        elif r < 0.68:
            body = "SAYING" + g() + self.operand(locals_) + g() + "AS" + g() + "CHAR"
        elif r < 0.75:
            body = "SAYING" + g() + '"' + rng.choice(TEXTS) + '"'
        elif r < 0.87:
            body = "THAT" + g() + "RETURNS" + g() + self.operand(locals_)
        elif r < 0.90:
            body = "READING" + g() + self.named(locals_, True)
        elif self.functions:
            callee, count = rng.choice(self.functions[-50:])
            args = "".join(g() + self.operand(locals_) for _ in range(count))
            body = "CALLING" + g() + callee + args
        else:
            body = "THAT" + g() + "RETURNS" + g() + "0"
        self.statement(body, label)

    def label_list(self, labels):
        out = []
        for i, label in enumerate(labels):
            if i:
                out.append("," + self.gap())
            out.append(label)
        return "".join(out)

    def function(self, name, params, count, entries):
        """A function of about `count` labeled statements whose dispatch
        table has `entries` entries."""
        rng = self.rng
        g = self.gap
        locals_ = max(params - 1, rng.randint(0, 12))
        params_text = "NO" if params == 0 and rng.random() < 0.7 else str(params)
        word = "PARAMETER" if params == 1 and rng.random() < 0.7 else "PARAMETERS"
        body = self.name("BODY")
        self.w.add(name + g() + "IS" + g() + "A" + g() + "FUNCTION" + g() + "OF" + g() +
                   params_text + g() + word + g() + "THAT" + g() + "IMPLEMENTS" + g() + body +
                   self.end())
        if locals_ or rng.random() < 0.5:
            words = "VARIABLE" if locals_ == 1 and rng.random() < 0.7 else "VARIABLES"
            count_text = "NO" if locals_ == 0 else str(locals_)
            self.w.add("IT" + g() + "USES" + g() + count_text + g() + "LOCAL" + g() + words +
                       self.end())

        # Exactly `count` statements when count > entries + count // 8 + 1.
        simple_count = max(1, count - entries - max(1, count // 8) - 1)
        simples = []
        for _ in range(simple_count):
            label = self.name()
            self.simple(locals_, label)
            simples.append(label)
        statings = []
        for _ in range(max(1, count // 8)):
            label = self.name("DO")
            picked = [rng.choice(simples) for _ in range(rng.randint(1, 8))]
            self.statement("STATING" + g() + self.label_list(picked), label)
            statings.append(label)
        runnable = simples + statings
        entry_labels = []
        for k in range(entries):
            label = "ENTRY%d" % k
            self.statement("GOING" + g() + "FROM" + g() + rng.choice(runnable) + g() + "TO" + g() +
                           str(rng.randint(min(k + 1, entries), entries)), label)
            entry_labels.append(label)
        self.statement("COMING" + g() + "FROM" + g() + self.label_list(entry_labels[::-1]), body)
        self.functions.append((name, params))

    def random_function(self, name=None, params=None, most=None):
        rng = self.rng
        long_table = rng.random() < 0.05
        count = rng.randint(1000, 4000) if long_table else int(rng.lognormvariate(4.5, 0.8)) + 8
        if most is not None:
            count = min(count, most)
        entries = count // 2 if long_table else max(1, count // 5)
        if params is None:
            params = rng.choice((0, 1, 2, 3, 3))
        self.function(name or self.name("F"), params, count, entries)


def write_mix(args, out):
    rng = random.Random(args.seed)
    w = Writer(out)
    p = Program(rng, w)
    if args.statements:
        while args.statements - p.statements > 300:
            p.random_function(most=args.statements - p.statements - 200)
        left = args.statements - p.statements
        p.function("MAIN", 0, left, left // 5)
    else:
        while w.size() < args.size - 40000:
            p.random_function()
        p.random_function("MAIN", 0)
    w.flush()
    return p


def write_table(args, out):
    rng = random.Random(args.seed)
    w = Writer(out)
    n = args.entries
    w.add("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
          "IT USES 2 LOCAL VARIABLES.\r\n")
    steps = ["STEP%d" % i for i in range(16)]
    for i, label in enumerate(steps):
        w.add("THE STATEMENT IGNORED IS + %d IS LABELED %s.\r\n" % (i, label))
    targets = []
    for k in range(n):
        run = steps[rng.randrange(len(steps))]
        target = rng.randint(k + 1, n)
        targets.append((run, target))
        w.add("THE STATEMENT GOING FROM %s TO %d IS LABELED ENTRY%d.\r\n" % (run, target, k))
    w.add("THE STATEMENT COMING FROM ")
    for k in range(n - 1, -1, -1):
        w.add("ENTRY%d%s" % (k, ", " if k else ""))
    w.add(" IS LABELED BODY.\r\n")
    w.flush()
    if args.expect:
        with open(args.expect, "w", newline="") as f:
            f.write("MAIN_Function::f* MAIN_Function::func_BODY()\r\n{\r\n    static f c[] = { ")
            f.write("".join("func_%s," % run for run, _ in targets))
            f.write("0};\r\n    return c;\r\n}\r\n\r\n")
            f.write("int* MAIN_Function::punk_BODY()\r\n{\r\n    static int c[] = { ")
            f.write("".join("%d," % target for _, target in targets))
            f.write("0};\r\n    return c;\r\n}\r\n\r\n")


def write_long(args, out):
    w = Writer(out)
    n = args.entries
    w.add("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS BODY.\r\n"
          "THE STATEMENT THAT RETURNS 0 IS LABELED ZERO.\r\n"
          "THE STATEMENT STATING ")
    w.add(", ".join(["ZERO"] * n))
    w.add(" IS LABELED LIST.\r\nTHE STATEMENT CALLING MAIN ")
    w.add(" ".join(str(i % 1000) for i in range(n)))
    w.add(" IS LABELED CALL.\r\nTHE STATEMENT SAYING \"")
    w.add(("text \u00e9\u20ac " * (n // 8 + 1))[:n])
    w.add("\" IS LABELED TEXT.\r\n")
    w.add(" " * n)
    w.add("THE STATEMENT GOING FROM LIST TO 1 IS LABELED ENTRY0.\r\n"
          "THE STATEMENT COMING FROM ENTRY0 IS LABELED BODY.\r\n")
    w.flush()


def write_short(args, out):
    rng = random.Random(args.seed)
    w = Writer(out)
    functions = 0
    while w.size() < args.size:
        functions += 1
        name = "F%d" % functions if w.size() < args.size - 40000 else "MAIN"
        w.add("%s IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\r\nIT USES 3 LOCAL VARIABLES.\r\n"
              % name)
        for i in range(1000):
            r = rng.random()
            if r < 0.35:
                body = "NOT %d IS %s %d" % (rng.randint(0, 3), rng.choice(OPERATORS), rng.randint(0, 99))
            elif r < 0.5:
                body = "IGNORED IS %s NOT %d" % (rng.choice(OPERATORS[3:]), rng.randint(0, 3))
            elif r < 0.65:
                body = "SAYING NOT %d" % rng.randint(0, 3)
            elif r < 0.75:
                body = "THAT RETURNS %d" % rng.randint(0, 9)
            elif r < 0.8:
                body = "READING NOTHING"
            else:
                body = "NOTHING IS NOT %d" % rng.randint(0, 3)
            w.add("THE STATEMENT %s IS LABELED S%d.\r\n" % (body, i))
        for k in range(8):
            w.add("THE STATEMENT GOING FROM S%d TO %d IS LABELED G%d.\r\n" % (rng.randint(0, 999), k, k))
        w.add("THE STATEMENT COMING FROM G0, G1, G2, G3, G4, G5, G6, G7 IS LABELED B.\r\n")
        if name == "MAIN":
            break
    if name != "MAIN":
        # The program needs its MAIN, however the sizes fell.
        w.add("MAIN IS A FUNCTION OF NO PARAMETERS THAT IMPLEMENTS B.\r\n"
              "THE STATEMENT THAT RETURNS 0 IS LABELED R.\r\n"
              "THE STATEMENT GOING FROM R TO 1 IS LABELED G.\r\n"
              "THE STATEMENT COMING FROM G IS LABELED B.\r\n")
    w.flush()


def write_rest(args, out):
    # "THE STATEMENT" with no statement after it fails, and nothing before it
    # parsed, so the whole text is the rest.
    rng = random.Random(args.seed)
    w = Writer(out)
    w.add("THE STATEMENT IS LABELED NOTHING.\r\n")
    p = Program(rng, w)
    while w.size() < args.size - 40000:
        p.random_function()
    w.flush()


# QUICKSORT as a table of statements: (label, body). Simple statements first,
# then the Stating statements in entry order, then the GoingFrom statements,
# then the ComingFrom.
QUICKSORT_SIMPLE = [
    ("CALLLEFT", "CALLING QUICKSORT NOT 5 NOT 1 NOT 0"),
    ("CALLRIGHT", "CALLING QUICKSORT NOT 2 NOT 4 NOT 0"),
    ("LOADBASE", "IGNORED IS NOT NOT 0"),
    ("ADDLEFT", "IGNORED IS + NOT 4"),
    ("TAKEPIVOT", "NOT 3 IS NOT NOTHING"),
    ("ATMOSTPIVOT", "NOTHING IS <= NOT 3"),
    ("TAKERIGHT", "NOT 9 IS NOT NOTHING"),
    ("HALVE", "IGNORED IS / 2"),
    ("UNCROSSED", "NOT 4 IS <= NOT 5"),
    ("LEFTFROMLOW", "NOT 4 IS NOT NOT 1"),
    ("LEFTSHORT", "NOT 1 IS >= NOT 5"),
    ("RIGHTSHORT", "NOT 4 IS >= NOT 2"),
    ("PUTLEFT", "NOTHING IS NOT NOT 6"),
    ("ATLEASTPIVOT", "NOTHING IS >= NOT 3"),
    ("RIGHTFROMHIGH", "NOT 5 IS NOT NOT 2"),
    ("ADDRIGHT", "IGNORED IS + NOT 5"),
    ("ADDHIGH", "IGNORED IS + NOT 2"),
    ("CROSSED", "NOT 4 IS > NOT 5"),
    ("TAKELEFT", "NOT 6 IS NOT NOTHING"),
    ("PUTRIGHT", "NOTHING IS NOT NOT 9"),
    ("ADDBASE", "IGNORED IS + NOT 0"),
    ("LOADLOW", "IGNORED IS NOT NOT 1"),
    ("YIELDACC", "THAT RETURNS IGNORED"),
    ("YIELDZERO", "THAT RETURNS 0"),
    ("YIELDONE", "THAT RETURNS 1"),
    ("LOADLEFT", "IGNORED IS NOT NOT 4"),
    ("INCREMENT", "IGNORED IS + 1"),
    ("SAVELEFT", "NOT 4 IS NOT IGNORED"),
    ("LOADRIGHT", "IGNORED IS NOT NOT 5"),
    ("DECREMENT", "IGNORED IS - 1"),
    ("SAVERIGHT", "NOT 5 IS NOT IGNORED"),
]
# (label, statements run in order, jump target)
QUICKSORT_ENTRIES = [
    ("SETUP", "LEFTFROMLOW RIGHTFROMHIGH LOADLOW ADDHIGH HALVE ADDBASE TAKEPIVOT YIELDZERO", 12),
    ("LEFTTEST", "LOADBASE ADDLEFT ATLEASTPIVOT YIELDACC", 3),
    ("LEFTSTEP", "LOADLEFT INCREMENT SAVELEFT YIELDONE", 1),
    ("RIGHTTEST", "LOADBASE ADDRIGHT ATMOSTPIVOT YIELDACC", 5),
    ("RIGHTSTEP", "LOADRIGHT DECREMENT SAVERIGHT YIELDONE", 3),
    ("CROSSTEST", "CROSSED YIELDACC", 7),
    ("EXCHANGE", "LOADBASE ADDLEFT TAKELEFT LOADBASE ADDRIGHT TAKERIGHT LOADBASE ADDLEFT "
     "PUTRIGHT LOADBASE ADDRIGHT PUTLEFT LOADLEFT INCREMENT SAVELEFT LOADRIGHT DECREMENT "
     "SAVERIGHT YIELDZERO", 12),
    ("REPEATTEST", "UNCROSSED YIELDACC", 1),
    ("LEFTPARTTEST", "LEFTSHORT YIELDACC", 10),
    ("LEFTPARTSORT", "CALLLEFT YIELDZERO", 12),
    ("RIGHTPARTTEST", "RIGHTSHORT YIELDACC", 12),
    ("RIGHTPARTSORT", "CALLRIGHT YIELDONE", 12),
    ("DONE", "YIELDZERO", 12),
]

# MAIN: lv[0] counts cells, lv[1] counts rounds down to 0.
MAIN_SIMPLE = [
    ("SETROUNDS", "NOT 1 IS NOT %(rounds)d"),
    ("ZEROCOUNT", "NOT 0 IS NOT 0"),
    ("LOADCOUNT", "IGNORED IS NOT NOT 0"),
    ("STORERANDOM", "NOTHING IS NOT ANYTHING"),
    ("SAVECOUNT", "NOT 0 IS NOT IGNORED"),
    ("SAYCELL", "SAYING NOTHING"),
    ("BELOWCELLS", "IGNORED IS < %(cells)d"),
    ("INCREMENT", "IGNORED IS + 1"),
    ("SORTALL", "CALLING QUICKSORT %(high)d 0 0"),
    ("LOADROUNDS", "IGNORED IS NOT NOT 1"),
    ("DECREMENT", "IGNORED IS - 1"),
    ("SAVEROUNDS", "NOT 1 IS NOT IGNORED"),
    ("ROUNDSLEFT", "IGNORED IS > 0"),
    ("SAYCR", "SAYING 10 AS CHAR"),
    ("YIELDACC", "THAT RETURNS IGNORED"),
    ("YIELDZERO", "THAT RETURNS 0"),
    ("YIELDONE", "THAT RETURNS 1"),
]


def write_function(w, name, params, locals_, simple, entries, values):
    w.add("%s IS A FUNCTION OF %s PARAMETERS THAT IMPLEMENTS BODY.\r\n" %
          (name, params if params else "NO"))
    w.add("IT USES %d LOCAL VARIABLES.\r\n" % locals_)
    labels = {label for label, _ in simple}
    for label, body in simple:
        w.add("THE STATEMENT %s IS LABELED %s.\r\n" % (body % values, label))
    for label, runs, _ in entries:
        assert all(r in labels for r in runs.split())
        listed = ", ".join(reversed(runs.split()))
        w.add("THE STATEMENT STATING %s IS LABELED %s.\r\n" % (listed, label))
    for k, (label, _, target) in enumerate(entries):
        w.add("THE STATEMENT GOING FROM %s TO %d IS LABELED ENTRY%d.\r\n" % (label, target, k))
    listed = ", ".join("ENTRY%d" % k for k in range(len(entries) - 1, -1, -1))
    w.add("THE STATEMENT COMING FROM %s IS LABELED BODY.\r\n" % listed)


def write_quicksort(args, out):
    w = Writer(out)
    values = {"rounds": args.rounds, "cells": CELLS, "high": CELLS - 1}
    write_function(w, "QUICKSORT", 3, 10, QUICKSORT_SIMPLE, QUICKSORT_ENTRIES, values)
    write_main_quicksort(w, MAIN_SIMPLE, values)
    w.flush()


def write_main_quicksort(w, simple, values):
    # Entries:
    #   0 START     rounds = R, count = 0                      -> 1
    #   1 FILLSTEP  m[count] = rand(), count++; while count < cells: 1
    #   2 SORTSTEP  sort, count = 0, rounds--; while rounds > 0: 5 (REFILL)
    #   3 LISTSTEP  say m[count], count++; while count < cells: 3
    #   4 FINISH    newline                                    -> end (6)
    #   5 REFILL    yields 1                                   -> 1
    entries = [
        ("START", "SETROUNDS ZEROCOUNT YIELDZERO", 0),
        ("FILLSTEP", "LOADCOUNT STORERANDOM INCREMENT SAVECOUNT BELOWCELLS YIELDACC", 1),
        ("SORTSTEP", "SORTALL ZEROCOUNT LOADROUNDS DECREMENT SAVEROUNDS ROUNDSLEFT YIELDACC", 5),
        ("LISTSTEP", "LOADCOUNT SAYCELL INCREMENT SAVECOUNT BELOWCELLS YIELDACC", 3),
        ("FINISH", "SAYCR YIELDONE", 6),
        ("REFILL", "YIELDONE", 1),
    ]
    write_function(w, "MAIN", 0, 1, simple, entries, values)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=("mix", "short", "table", "long", "rest", "quicksort"))
    ap.add_argument("output")
    ap.add_argument("--size", type=float, default=1, help="size in MB (mix, short, rest)")
    ap.add_argument("--statements", type=int, default=0, help="labeled statements (mix)")
    ap.add_argument("--entries", type=int, default=100000,
                    help="table entries (table), length of each item (long)")
    ap.add_argument("--expect", help="where to write the expected tables (table)")
    ap.add_argument("--rounds", type=int, default=100, help="sorting rounds (quicksort)")
    ap.add_argument("--seed", type=int, default=7)
    args = ap.parse_args()
    args.size = int(args.size * 1024 * 1024)
    with open(args.output, "wb") as out:
        if args.kind == "mix":
            p = write_mix(args, out)
            print("%s: %d functions, %d labeled statements" %
                  (args.output, len(p.functions), p.statements), file=sys.stderr)
        elif args.kind == "short":
            write_short(args, out)
        elif args.kind == "table":
            write_table(args, out)
        elif args.kind == "long":
            write_long(args, out)
        elif args.kind == "rest":
            write_rest(args, out)
        else:
            write_quicksort(args, out)


if __name__ == "__main__":
    main()
