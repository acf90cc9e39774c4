#!/usr/bin/python3
"""Chain-scale benchmark: the department reports and the comparison through KRV0402 against the
reference aggregate statement in the same engine.

For each engine (SQLite, PostgreSQL) and each index set of the head office (the demo's own,
with ix_ordersum_dept_item; and plain: only ordersum by date and by store), it lays out the
benchmark site with krv-demodata (or reuses it), runs every row of the table through
`KRV0402 report` / `KRV0402 compare`, runs the reference statement in the engine's own shell
(sqlite3, psql), checks that the figures agree, and prints per row:

  program         wall time of the KRV0402 run
  start-up        wall time of `KRV0402 doctor` on the same site, run beside each run: the
                  fixed cost of every run (settings, catalogue, connection, rights)
  work            program - start-up: what the report itself costs, its outputs included
  reference       the engine's own timing of the reference statement
  ratio           work / reference
  work CPU        CPU time of the run (with the PostgreSQL server's) less that of doctor
  reference CPU   CPU time of the reference statement in the engine's shell (with the
                  server's), less what the shell costs for "SELECT 1"
  CPU ratio       work CPU / reference CPU: steadier than the wall times on a busy machine
  peak RSS        of the KRV0402 run
Each figure is the best of --repeat runs; a row whose run takes under half a second is run at
least 15 times, as its few tens of milliseconds of work are within the noise of one start.

    bench/bench_scale.py [--root /tmp/krv-bench] [--build build] [--engines sqlite,pg]
                         [--indexes demo,plain] [--repeat 5] [--rows B10,B98,...] [--plan]

The sites and the PostgreSQL cluster stay under --root and are reused by the next run (the
generator regenerates only what was made with other options). PostgreSQL is started with
scripts/pg-test-server, on the port kept in ROOT/pg/port, and stopped at the end.
"""

import argparse
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
SITE_OPTIONS = ["--stores", "100", "--days", "365", "--items", "300", "--detail-days", "31",
                "--end", "2024-12-31"]
LAST_DAY = "2024/12/31"
YEAR = ("2024/01/01", LAST_DAY)
MONTH = ("2024/12/01", LAST_DAY)
PREVIOUS_MONTH = ("2024/11/01", "2024/11/30")
AMOUNT_TOLERANCE = 0.5 + 1e-6  # amounts are printed rounded to whole numbers
SHORT_RUN = 0.5      # seconds: a run this short is repeated at least SHORT_REPEAT times
SHORT_REPEAT = 15


def sql_date(text):
    return "'" + text.replace("/", "-") + " 00:00:00'"


def sql_list(values):
    return ",".join("'" + v.replace("'", "''") + "'" for v in values)


@dataclass
class Process:
    stdout: str
    stderr: str
    status: int
    wall: float    # seconds
    cpu: float     # user + system seconds of the process
    peak_kb: int   # peak resident set size


def run_process(args, input_text=None, env=None):
    """Runs a process to its end: its time, CPU time and peak resident memory.

    The process is started through GNU time: a process forked from this one keeps this one's
    peak memory as its own even after it has executed another program."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.NamedTemporaryFile(mode="r") as usage:
        start = time.perf_counter()
        proc = subprocess.Popen(["time", "-f", "%U %S %M", "-o", usage.name] + args, env=env,
                                stdout=out, stderr=err,
                                stdin=subprocess.PIPE if input_text is not None else None)
        if input_text is not None:
            proc.stdin.write(input_text.encode())
            proc.stdin.close()
        proc.wait()
        wall = time.perf_counter() - start
        out.seek(0)
        err.seek(0)
        # GNU time writes a line of its own first when the program failed.
        user, system, peak = usage.read().splitlines()[-1].split()
        return Process(out.read().decode(), err.read().decode(), proc.returncode, wall,
                       float(user) + float(system), int(peak))


def number(text):
    text = (text or "").replace(",", "").strip()
    m = re.match(r"^[+-]?(\d+\.?\d*|\.\d+)", text)
    return float(m.group(0)) if m else 0.0


# ----------------------------------------------------------------------------------------------
# Engines: how the reference statement runs, and the site's layout on it.

class Engine:
    name = ""
    shell_cpu = None

    def __init__(self, root, variant):
        self.root = root
        self.variant = variant
        self.site = root / f"{self.name}-{variant}"

    def generator_options(self):
        options = list(SITE_OPTIONS)
        if self.variant == "plain":
            options.append("--plain-indexes")
        return options

    def server_cpu(self):
        """CPU seconds the database server has used so far (0 for an embedded engine)."""
        return 0.0

    def rows(self, sql):
        """The rows of a statement, as lists of texts."""
        return self.timed(sql)[0]

    def timed(self, sql, database=None):
        """The rows of a statement, the engine's own time for it and the CPU time it took
        (client and server, without what the shell and its connection cost by themselves),
        in seconds; on the head office unless another database of the site is named."""
        if self.shell_cpu is None:
            self.shell_cpu = 0.0
            self.shell_cpu = min(self.timed("SELECT 1")[2] for _ in range(3))
        server = self.server_cpu()
        proc = run_process(self.command(database), self.script(sql))
        if proc.status != 0:
            raise Mismatch(f"{self.name}: {proc.stderr.strip()}")
        rows, seconds = self.parse(proc.stdout)
        return rows, seconds, max(proc.cpu + self.server_cpu() - server - self.shell_cpu, 0.0)


class SqliteEngine(Engine):
    name = "sqlite"

    def database(self):
        return self.site / "DAT" / "KRVHQ.DB"

    def store_database(self, comp_no):
        return self.site / "DAT" / f"STORE{comp_no}.DB"

    def command(self, database=None):
        return ["sqlite3", "-bail", str(database or self.database())]

    def script(self, sql):
        return ".timer on\n.mode csv\n" + sql.rstrip().rstrip(";") + ";\n"

    def parse(self, stdout):
        rows, seconds = [], None
        for line in stdout.splitlines():
            m = re.match(r"^Run Time: real ([0-9.]+)", line)
            if m:
                seconds = float(m.group(1))
            else:
                rows.extend(csv.reader([line]))
        return rows, seconds

    def plan(self, sql):
        return self.rows("EXPLAIN QUERY PLAN " + sql)


class PostgresEngine(Engine):
    name = "pg"
    port = None
    pgdir = None
    resident = None  # the cluster's own processes (checkpointer, writers, launchers)

    def database(self):
        return f"krvbench_{self.variant}_hq"

    def store_database(self, comp_no):
        return f"krvbench_{self.variant}_store{comp_no}"

    def generator_options(self):
        return super().generator_options() + [
            "--pg", f"Host=127.0.0.1;Port={self.port};Username=postgres",
            "--pg-prefix", f"krvbench_{self.variant}"]

    def server_processes(self):
        """The postmaster's pid, and per process of the cluster its /proc/PID/stat fields."""
        postmaster = int((self.pgdir / "data" / "postmaster.pid").read_text().split()[0])
        processes = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                fields = Path(f"/proc/{entry}/stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(entry) == postmaster or int(fields[1]) == postmaster:
                processes[int(entry)] = fields
        return postmaster, processes

    def server_cpu(self):
        # The postmaster's own time and that of the backends it has reaped, and the time of
        # the processes it runs now. The cluster serves only the benchmark. A backend of a
        # client that has just gone may still be ending: wait for the postmaster to reap it,
        # so that its time is counted once, whole.
        deadline = time.monotonic() + 2.0
        while True:
            postmaster, processes = self.server_processes()
            children = set(processes) - {postmaster}
            if self.resident is None:
                self.resident = children
            if children <= self.resident or time.monotonic() > deadline:
                break
            time.sleep(0.01)
        ticks = os.sysconf("SC_CLK_TCK")
        total = 0
        for pid, fields in processes.items():
            if pid == postmaster:
                total += sum(int(f) for f in fields[11:15])  # utime stime cutime cstime
            else:
                total += int(fields[11]) + int(fields[12])
        return total / ticks

    def command(self, database=None):
        return ["psql", "-X", "-q", "-A", "-t", "-F", "\x1f", "-v", "ON_ERROR_STOP=1",
                "-h", "127.0.0.1", "-p", str(self.port), "-U", "postgres", "-d",
                database or self.database()]

    def script(self, sql):
        return "\\timing on\n" + sql.rstrip().rstrip(";") + ";\n"

    def parse(self, stdout):
        rows, seconds = [], None
        for line in stdout.splitlines():
            m = re.match(r"^Time: ([0-9.]+) ms", line)
            if m:
                seconds = float(m.group(1)) / 1000.0
            elif line:
                rows.append(line.split("\x1f"))
        return rows, seconds

    def plan(self, sql):
        return self.rows("EXPLAIN (ANALYZE, BUFFERS) " + sql)


def start_postgres(root):
    """The benchmark's cluster under ROOT/pg, started as scripts/test starts its own."""
    pgdir = root / "pg"
    pgdir.mkdir(parents=True, exist_ok=True)
    port_file = pgdir / "port"
    env = dict(os.environ)
    if port_file.exists():
        env["KRV_PG_PORT"] = port_file.read_text().strip()
    out = subprocess.run([str(REPO / "scripts" / "pg-test-server"), "start", str(pgdir)],
                         env=env, capture_output=True, text=True, check=True).stdout
    port = re.search(r"KRV_TEST_PG_PORT=(\d+)", out).group(1)
    port_file.write_text(port)
    return int(port)


def stop_postgres(root):
    subprocess.run([str(REPO / "scripts" / "pg-test-server"), "stop", str(root / "pg")],
                   check=False)


# ----------------------------------------------------------------------------------------------
# The program

class Program:
    def __init__(self, build, engine):
        self.build = build
        self.engine = engine
        self.env = dict(os.environ)
        self.env["KRV_PROGRAM_DIR"] = str(engine.site / "bin")
        self.env["KRV_SETTINGS_DIR"] = str(engine.site / "settings")
        self.env["QT_QPA_PLATFORM"] = "offscreen"
        runtime = engine.root / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        self.env["XDG_RUNTIME_DIR"] = str(runtime)

    def generate(self, handoff_only=False):
        args = [str(self.build / "bin" / "krv-demodata"), "--site", str(self.engine.site)]
        args += self.engine.generator_options()
        if handoff_only:
            args.append("--handoff-only")
            subprocess.run(args, env=self.env, check=True, stdout=subprocess.DEVNULL)
        else:
            subprocess.run(args, env=self.env, check=True)

    def run(self, arguments):
        """A run of KRV0402, with the database server's CPU time during it added to its own."""
        # The program takes the hand-off at every start: it is written again before each run.
        self.generate(handoff_only=True)
        server = self.engine.server_cpu()
        proc = run_process([str(self.build / "bin" / "KRV0402")] + arguments, env=self.env)
        proc.cpu += self.engine.server_cpu() - server
        return proc


# ----------------------------------------------------------------------------------------------
# The rows of the table: what runs, its reference, and how the figures are compared.

@dataclass
class Site:
    stores: list            # the stores the picker lists for the demo user, in order
    departments: dict       # code -> name of the 'KPTYPE' rows
    items: list             # menu item names, by name


def read_site(engine):
    hidden = {r[0] for r in engine.rows(
        "SELECT storeid FROM StoreRight WHERE apid = 'YG01' AND GrpID = 'HQMGR' AND CFlag = 'Y'")}
    stores = [r[0] for r in engine.rows(
        "SELECT StoreID FROM store WHERE ZoneNo <> 'XXX' ORDER BY ZoneNo, listno, StoreID")
              if r[0] not in hidden]
    departments = {r[0]: r[1] for r in engine.rows(
        "SELECT Code, Dscp FROM xxCode WHERE CodeType = 'KPTYPE' ORDER BY Code")}
    items = [r[0] for r in engine.rows("SELECT DISTINCT ItemName FROM menuitem ORDER BY 1")]
    return Site(stores, departments, items)


class Mismatch(Exception):
    pass


def agree(what, got, expected, tolerance):
    if abs(got - expected) > tolerance:
        raise Mismatch(f"{what}: program {got}, reference {expected}")


def csv_lines(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))


@dataclass
class Case:
    key: str
    title: str

    def arguments(self, site, workdir):
        raise NotImplementedError

    def reference(self, site):
        raise NotImplementedError

    def check(self, site, run, workdir, rows):
        raise NotImplementedError


@dataclass
class ReportCase(Case):
    letter: str = "B"
    store_count: int = 10
    period: tuple = YEAR

    def stores(self, site):
        return site.stores[:self.store_count]

    def arguments(self, site, workdir):
        return ["report", self.letter, "--from", self.period[0], "--to", self.period[1],
                "--stores", ",".join(self.stores(site)), "--depts", "all",
                "--csv", str(workdir / "out.csv")]

    def where(self, site):
        return (f" WHERE KPType IN ({sql_list(site.departments)})"
                f" AND OPDate >= {sql_date(self.period[0])} AND OPDate <= {sql_date(self.period[1])}"
                f" AND StoreID IN ({sql_list(self.stores(site))})")

    def reference(self, site):
        if self.letter == "C":
            return ("SELECT KPType, StoreID, sum(Amt) FROM ordersum" + self.where(site) +
                    " GROUP BY KPType, StoreID")
        return ("SELECT KPType, ItemName, StoreID, sum(Qty), sum(Amt) FROM ordersum" +
                self.where(site) + " GROUP BY KPType, ItemName, StoreID")

    def check(self, site, run, workdir, rows):
        lines = csv_lines(workdir / "out.csv")
        stores = self.stores(site)
        code_of = {name: code for code, name in site.departments.items()}
        if self.letter == "C":
            expected = {(r[0], r[1]): number(r[2]) for r in rows}
            table = lines[3:-1]  # the caption row and one row per department
            header = table[0]
            for line in table[1:]:
                for c, store in enumerate(stores, start=1):
                    want = expected.pop((code_of[line[0]], store), None)
                    if want is None:
                        if line[c] != "":
                            raise Mismatch(f"{line[0]} {store}: program {line[c]}, reference none")
                    else:
                        agree(f"{line[0]} {store}", number(line[c]), want, AMOUNT_TOLERANCE)
            assert header[1:-1] == stores
        elif self.letter == "B":
            expected = {(r[0], r[1], r[2]): number(r[4]) for r in rows}
            for line in lines[5:-1]:
                for c, store in enumerate(stores, start=2):
                    want = expected.pop((code_of[line[0]], line[1], store), None)
                    if want is None:
                        if line[c] != "":
                            raise Mismatch(f"{line[1]} {store}: program {line[c]}, reference none")
                    else:
                        agree(f"{line[1]} {store}", number(line[c]), want, AMOUNT_TOLERANCE)
        else:  # D: the item section follows the line of "數量|金額" captions
            expected = {(r[0], r[1], r[2]): (number(r[3]), number(r[4])) for r in rows}
            start = next(i for i, l in enumerate(lines) if len(l) > 3 and l[2] == "數量") + 1
            for line in lines[start:-1]:
                for k, store in enumerate(stores, start=1):
                    qty, amt = line[2 * k], line[2 * k + 1]
                    want = expected.pop((code_of[line[0]], line[1], store), None)
                    if want is None:
                        if qty != "":
                            raise Mismatch(f"{line[1]} {store}: program {qty}, reference none")
                    else:
                        agree(f"{line[1]} {store} quantity", number(qty), want[0], 1e-6)
                        agree(f"{line[1]} {store} amount", number(amt), want[1], AMOUNT_TOLERANCE)
        if expected:
            raise Mismatch(f"{len(expected)} reference figures missing from the report, "
                           f"e.g. {next(iter(expected))}")


@dataclass
class CompareCase(Case):
    item_count: int = 5
    store_count: int = 10

    def picked(self, site):
        # Items spread over the menu, not only its first names.
        step = max(1, len(site.items) // self.item_count)
        return site.items[::step][:self.item_count]

    def arguments(self, site, workdir):
        args = ["compare", "--stores", ",".join(site.stores[:self.store_count]),
                "--base-from", MONTH[0], "--base-to", MONTH[1],
                "--cmp-from", PREVIOUS_MONTH[0], "--cmp-to", PREVIOUS_MONTH[1], "--one-file"]
        for item in self.picked(site):
            args += ["--item", item]
        return args

    def reference(self, site):
        # Each period's sums per item and store, both in one statement.
        def period(name, p):
            return (f"SELECT '{name}', ItemName, StoreID, sum(Amt) FROM ordersum"
                    f" WHERE ItemName IN ({sql_list(self.picked(site))})"
                    f" AND StoreID IN ({sql_list(site.stores[:self.store_count])})"
                    f" AND OPDate >= {sql_date(p[0])} AND OPDate <= {sql_date(p[1])}"
                    f" GROUP BY ItemName, StoreID")
        return period("base", MONTH) + " UNION ALL " + period("comparison", PREVIOUS_MONTH)

    def check(self, site, run, workdir, rows):
        import xlrd  # Debian's python3-xlrd: an independent reader of the workbook
        expected = {}
        for name, item, store, amount in rows:
            figures = expected.setdefault((item, store), [0.0, 0.0])
            figures[0 if name == "base" else 1] = number(amount)
        book = xlrd.open_workbook(run.stdout.strip().splitlines()[-1])
        sheet = book.sheet_by_index(0)
        cells = [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)]
                 for r in range(sheet.nrows)]
        blocks = 0
        for r, row in enumerate(cells):
            label = next((v for v in row if v.startswith("單品：")), None)
            if label is None:
                continue
            blocks += 1
            item = label[len("單品："):]
            first = row.index(label)
            stores = cells[r + 1][first + 1:first + 1 + self.store_count]
            for c, store in enumerate(stores, start=first + 1):
                base, comparison = expected.get((item, store), (0.0, 0.0))
                expected.pop((item, store), None)
                agree(f"{item} {store} base", number(cells[r + 2][c]), base, AMOUNT_TOLERANCE)
                agree(f"{item} {store} comparison", number(cells[r + 3][c]), comparison,
                      AMOUNT_TOLERANCE)
        if blocks != self.item_count:
            raise Mismatch(f"{blocks} item blocks in the workbook, {self.item_count} picked")
        if expected:
            raise Mismatch(f"reference figures missing from the workbook: {next(iter(expected))}")


@dataclass
class ReportECase(Case):
    """Report E into CSV: every order line of the stores' own databases. The reference is the
    same ordered statement run in each store's database, one after another; its time and CPU
    are the sums over the stores."""
    store_count: int = 10
    period: tuple = MONTH

    def stores(self, site):
        return site.stores[:self.store_count]

    def arguments(self, site, workdir):
        return ["report", "E", "--from", self.period[0], "--to", self.period[1],
                "--stores", ",".join(self.stores(site)), "--csv", str(workdir / "out.csv")]

    def statement(self):
        return ("SELECT c.checkno, c.shiftID, o.ServType, o.TypeNo, o.ItemName, o.Qty, o.price,"
                " o.Amt FROM ocheck c JOIN orderi o ON o.refcheckno = c.checkno"
                " WHERE (c.delmark <> 'X' OR c.delmark IS NULL)"
                f" AND c.opdate >= {sql_date(self.period[0])}"
                f" AND c.opdate <= {sql_date(self.period[1])}"
                " ORDER BY c.checkno, o.rno")

    def reference(self, site):
        return self.statement()

    def timed_reference(self, engine, site):
        comp = {r[0]: r[1] for r in engine.rows("SELECT StoreID, CompNo FROM store")}
        rows, seconds, cpu = [], 0.0, 0.0
        for store in self.stores(site):
            r, s, c = engine.timed(self.statement(), engine.store_database(comp[store]))
            rows.extend([store] + line for line in r)
            seconds += s
            cpu += c
        return rows, seconds, cpu

    def check(self, site, run, workdir, rows):
        lines = csv_lines(workdir / "out.csv")[4:]
        if len(lines) != len(rows):
            raise Mismatch(f"{len(lines)} lines in the report, {len(rows)} in the reference")
        for got, want in zip(lines, rows):
            if (got[0], got[1], got[5]) != (want[0], want[1], want[5]):
                raise Mismatch(f"report line {got}, reference {want}")
            agree(f"{got[0]} {got[1]} {got[5]} amount", number(got[8]), number(want[8]), 1e-6)


CASES = [
    ReportCase("B10", "Report B, 10 stores, one year", letter="B", store_count=10, period=YEAR),
    ReportCase("B98", "Report B, 98 stores, one year", letter="B", store_count=98, period=YEAR),
    ReportCase("D10", "Report D, 10 stores, one year", letter="D", store_count=10, period=YEAR),
    ReportCase("C98", "Report C, 98 stores, one month", letter="C", store_count=98,
               period=MONTH),
    CompareCase("cmp", "compare, 5 items, 10 stores, one month", item_count=5, store_count=10),
    ReportECase("E10", "Report E, 10 stores, one month, CSV", store_count=10, period=MONTH),
    ReportECase("E98", "Report E, 98 stores, one month, CSV", store_count=98, period=MONTH),
]


# ----------------------------------------------------------------------------------------------

@dataclass
class Measure:
    program_wall: float
    program_cpu: float
    reference_wall: float
    reference_cpu: float
    peak_kb: int


def measure(program, engine, site, case, repeat, plan):
    """The best of the runs of the case and of doctor beside each, and of the reference."""
    workdir = Path(tempfile.mkdtemp(prefix="krv-bench-"))
    try:
        args = case.arguments(site, workdir)
        runs, doctors = [], []
        while len(runs) < repeat:
            doctors.append(program.run(["doctor"]))
            run = program.run(args)
            if run.status != 0:
                raise Mismatch(f"KRV0402 exit {run.status}: {run.stderr.strip()}")
            runs.append(run)
            if len(runs) == 1 and run.wall < SHORT_RUN:
                repeat = max(repeat, SHORT_REPEAT)
        reference = case.reference(site)
        if hasattr(case, "timed_reference"):
            references = [case.timed_reference(engine, site) for _ in range(repeat)]
        else:
            references = [engine.timed(reference) for _ in range(repeat)]
        case.check(site, min(runs, key=lambda r: r.wall), workdir, references[0][0])
        if plan and not hasattr(case, "timed_reference"):
            print(f"    reference plan ({case.key}):")
            for line in engine.plan(reference):
                print("      " + " | ".join(line))
        startup = Measure(min(d.wall for d in doctors), min(d.cpu for d in doctors), 0, 0,
                          max(d.peak_kb for d in doctors))
        return startup, Measure(min(r.wall for r in runs), min(r.cpu for r in runs),
                                min(r[1] for r in references), min(r[2] for r in references),
                                max(r.peak_kb for r in runs))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default="/tmp/krv-bench", help="sites and cluster (reused)")
    parser.add_argument("--build", default=str(REPO / "build"), help="the build folder")
    parser.add_argument("--engines", default="sqlite,pg")
    parser.add_argument("--indexes", default="demo,plain")
    parser.add_argument("--rows", default=",".join(c.key for c in CASES))
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--plan", action="store_true", help="print the reference plans")
    args = parser.parse_args()
    root = Path(args.root).resolve()
    root.mkdir(parents=True, exist_ok=True)
    build = Path(args.build).resolve()
    wanted = args.rows.split(",")
    engines = args.engines.split(",")

    pg_port = None
    try:
        if "pg" in engines:
            pg_port = start_postgres(root)
        results = []
        failed = False
        for engine_name in engines:
            for variant in args.indexes.split(","):
                engine = (SqliteEngine if engine_name == "sqlite" else PostgresEngine)(root,
                                                                                        variant)
                if engine_name == "pg":
                    engine.port = pg_port
                    engine.pgdir = root / "pg"
                program = Program(build, engine)
                print(f"== {engine_name}, {variant} indexes: {engine.site}", flush=True)
                program.generate()
                site = read_site(engine)
                doctor = program.run(["doctor"])
                advice = next((l for l in doctor.stdout.splitlines()
                               if l.startswith("indexes:")), "indexes: ?")
                print(f"   doctor {advice}", flush=True)
                for case in CASES:
                    if case.key not in wanted:
                        continue
                    try:
                        startup, m = measure(program, engine, site, case, args.repeat,
                                             args.plan)
                        results.append(Result(engine_name, variant, case.title, startup, m, ""))
                    except (Mismatch, subprocess.CalledProcessError) as e:
                        failed = True
                        results.append(Result(engine_name, variant, case.title, None, None,
                                              f"FAILED: {e}"))
                    print("   " + results[-1].line("  "), flush=True)
        print()
        print(f"| engine | indexes | run | {' | '.join(Result.COLUMNS)} | figures |")
        print("|---" * (len(Result.COLUMNS) + 4) + "|")
        for r in results:
            print("| " + r.line(" | ") + " |")
        return 1 if failed else 0
    finally:
        if pg_port is not None:
            stop_postgres(root)


@dataclass
class Result:
    engine: str
    variant: str
    title: str
    startup: Measure
    measure: Measure
    failure: str

    COLUMNS = ["program s", "start-up s", "work s", "reference s", "ratio",
               "work CPU s", "reference CPU s", "CPU ratio", "peak RSS MB"]

    def line(self, sep):
        cells = [self.engine, self.variant, self.title]
        m, st = self.measure, self.startup
        if m is None:
            cells += ["-"] * len(self.COLUMNS) + [self.failure]
        else:
            work = max(m.program_wall - st.program_wall, 0.0)
            work_cpu = max(m.program_cpu - st.program_cpu, 0.0)
            cells += [f"{m.program_wall:.3f}", f"{st.program_wall:.3f}", f"{work:.3f}",
                      f"{m.reference_wall:.3f}", ratio(work, m.reference_wall),
                      f"{work_cpu:.3f}", f"{m.reference_cpu:.3f}",
                      ratio(work_cpu, m.reference_cpu), f"{m.peak_kb / 1024:.0f}", "agree"]
        return sep.join(cells)


def ratio(a, b):
    # A time that shows as 0.000 (CPU seconds come in clock ticks, and a server's share is a
    # difference of two readings) gives no ratio worth printing.
    return f"{a / b:.2f}x" if b >= 0.0005 else "-"


if __name__ == "__main__":
    sys.exit(main())
