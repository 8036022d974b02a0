#!/usr/bin/env python3
"""The whole programs as a maker and a user run them, on generated products of 100,
1,000 and 2,000 files and on five products of 2,000 (10,000 files): the build
(KelboProj -b of the product's installation program), the installation (setup.exe
through the wizard, its pages answered by a script) and the uninstallation (Add/Remove
Programs' uninstaller with Start pressed), beside unzip, tar -xzf and plain writes
(tar -xf of an uncompressed tar) of the same files, each after a sync. Prints
microseconds a file, the fastest of RUNS runs, the ratios to unzip (target: the whole
installation at most 4 x unzip at 1,000 and 10,000 files), each program's cost a file
added from 100 to 1,000 and from 1,000 to 2,000 files and the spread of the two (target
for the build and the installation: within 20 %) and the
installation program's peak resident size (target: at 2,000 files at most 1.2 x that at
1,000).

usage: programs.py BUILD_DIR WORK_DIR RUNS
"""
import os
import random
import subprocess
import sys
import time

build, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
machine = os.path.join(build, "tools/machine/machine")
peak_rss = os.path.join(build, "bench/install/peak_rss")
env = dict(os.environ, TAMBERLY_MACHINE=os.path.join(work, "machine"), TAMBERLY_HEADLESS="1")
env.pop("TAMBERLY_SCREENSHOTS", None)
env.pop("TAMBERLY_SCRIPT", None)
SINGLE = ["100", "1000", "2000"]
FIVE = ["2000", "2000b", "2000c", "2000d", "2000e"]
INSTALL_SCRIPT = ("click WelcomeForm.ProceedBtn\nclick SelectDestinationForm.ProceedBtn\n"
                  "click GoodInstallForm.FinishBtn\n")
UNINSTALL_SCRIPT = "click Form1.StartBtn\nanswer OK\nclick Form1.CloseBtn\n"


def run(args, script=None):
    """Runs a command to its end; its seconds."""
    child_env = dict(env)
    if script is not None:
        path = os.path.join(work, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        child_env["TAMBERLY_SCRIPT"] = path
    start = time.perf_counter()
    pid = subprocess.Popen(args, env=child_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output, _ = pid.communicate()
    took = time.perf_counter() - start
    if pid.returncode != 0:
        sys.exit(f"programs bench: {' '.join(args)} failed ({pid.returncode}):\n{output.decode(errors='replace')}")
    return took


def host(winpath):
    return subprocess.run([machine, "path", winpath], env=env, capture_output=True, text=True,
                          check=True).stdout.strip()


def files_of(product):
    return int(product.rstrip("bcde")) - 1  # the uninstaller is the last of its ids


def make_files(folder, count, rng, words):
    os.makedirs(folder, exist_ok=True)
    for i in range(1, count + 1):
        out = bytearray()
        size = rng.randint(200, 12000)
        while len(out) < size:
            out += rng.choice(words) + (b"\r\n" if rng.random() < 0.1 else b" ")
        with open(os.path.join(folder, f"File{i:04d}.txt"), "wb") as f:
            f.write(out[:size])


def fresh(path):
    subprocess.run(["rm", "-rf", path], check=True)
    os.sync()


subprocess.run([machine, "init", env["TAMBERLY_MACHINE"]], env=env, check=True, stdout=subprocess.DEVNULL)
rng = random.Random(1)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(3000)]
drive = host("C:\\")
for product in dict.fromkeys(SINGLE + FIVE):
    make_files(os.path.join(drive, "Bench", "Files", product), files_of(product), rng, words)
    dev = os.path.join(drive, "Bench", "Dev" + product)
    os.makedirs(dev, exist_ok=True)
    program = os.path.join(build, "bench/install/size", "BenchSetup" + product)
    subprocess.run(["cp", program, os.path.join(dev, "Setup.exe")], check=True)
    with open(os.path.join(dev, "BUILD.INF"), "w", newline="") as f:
        f.write(f"C:\\Bench\\Dist{product}\r\n")

best = {}  # (what, product) -> seconds
peak = {}  # product -> KB


def keep(what, product, seconds):
    best[what, product] = min(best.get((what, product), 1e18), seconds)


for _ in range(runs):
    for product in dict.fromkeys(SINGLE + FIVE):
        fresh(os.path.join(drive, "Bench", "Dist" + product))
        keep("build", product, run([machine, "run", f"C:\\Bench\\Dev{product}\\Setup.exe", "-b"]))
        os.sync()
        keep("install", product, run([machine, "run", f"C:\\Bench\\Dist{product}\\setup.exe"], INSTALL_SCRIPT))
        os.sync()
        keep("uninstall", product, run([machine, "uninstall", f"Bench {product}"], UNINSTALL_SCRIPT))
        run([machine, "boot"])
    # Peak resident sizes, measured by a small program that starts the installation
    # (the size of a process counts its parent's pages until its exec).
    for product in SINGLE:
        script = os.path.join(work, "script.txt")
        with open(script, "w") as f:
            f.write(INSTALL_SCRIPT)
        out = subprocess.run([peak_rss, machine, "run", f"C:\\Bench\\Dist{product}\\setup.exe"],
                             env=dict(env, TAMBERLY_SCRIPT=script), capture_output=True, text=True, check=True)
        peak[product] = min(peak.get(product, 1 << 60), int(out.stdout))
        run([machine, "uninstall", f"Bench {product}"], UNINSTALL_SCRIPT)
        run([machine, "boot"])

# The baselines on the same files: one archive of each product's folder, and one of
# the five products together for 10,000.
baselines = os.path.join(work, "baselines")
os.makedirs(baselines, exist_ok=True)
groups = {product: [product] for product in SINGLE}
groups["10000"] = FIVE
for name, products in groups.items():
    folders = [f"Bench/Files/{p}" for p in products]
    zip_file, tgz, tar = (os.path.join(baselines, name + ext) for ext in (".zip", ".tar.gz", ".tar"))
    subprocess.run(["zip", "-9", "-q", "-r", zip_file] + folders, cwd=drive, check=True)
    subprocess.run(["tar", "-czf", tgz] + folders, cwd=drive, check=True)
    subprocess.run(["tar", "-cf", tar] + folders, cwd=drive, check=True)
    out = os.path.join(baselines, "out")
    for _ in range(runs):
        for what, args in (("unzip", ["unzip", "-q", "-o", zip_file, "-d", out]),
                           ("tar -xzf", ["tar", "-xzf", tgz, "-C", out]),
                           ("plain writes", ["tar", "-xf", tar, "-C", out])):
            fresh(out)
            os.makedirs(out)
            keep(what, name, run(args))
    fresh(out)
for what in ("build", "install", "uninstall"):
    best[what, "10000"] = sum(best[what, p] for p in FIVE)

counts = {"100": 99, "1000": 999, "2000": 1999, "10000": 5 * 1999}
columns = ["100", "1000", "2000", "10000"]
print("whole programs, us per file (fastest of %d runs)" % runs)
print("%-16s" % "" + "".join("%12s" % c for c in columns))
for what in ("build", "install", "uninstall", "unzip", "tar -xzf", "plain writes"):
    print("%-16s" % what + "".join("%12.1f" % (1e6 * best[what, c] / counts[c]) for c in columns))
print("us a file added: %16s %16s %10s" % ("100 to 1,000", "1,000 to 2,000", "spread"))
for what in ("build", "install", "uninstall"):
    added = [1e6 * (best[what, b] - best[what, a]) / (counts[b] - counts[a])
             for a, b in (("100", "1000"), ("1000", "2000"))]
    print("%-16s %16.1f %16.1f %9.2fx" % (what, added[0], added[1], max(added) / min(added)))
for c in ("1000", "10000"):
    print("install at %s files: %.2f x unzip (target <= 4, moonshot 2), %.2f x tar -xzf, %.2f x plain writes"
          % (c, best["install", c] / best["unzip", c], best["install", c] / best["tar -xzf", c],
             best["install", c] / best["plain writes", c]))
print("build and install spread of the cost a file added: target within 1.20 x")
print("installation peak RSS (MB): 100 %.1f  1000 %.1f  2000 %.1f  (2000 / 1000: %.2f x, target <= 1.2)"
      % (peak["100"] / 1024, peak["1000"] / 1024, peak["2000"] / 1024, peak["2000"] / peak["1000"]))
