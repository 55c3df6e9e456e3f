#!/usr/bin/env python3
"""Writes the fuzz target's seed corpus (corpus/) from the cases of the test
tables: runs the unit tests' table tests with SANVEL_CORPUS_DIR set, so that
every call they make through the module is written down as a seed
(tests/corpus_recorder.h), and replaces corpus/ with those seeds. Input
format: function byte, 16-bit little-endian number, then the texts separated
by zero bytes. Run again after adding cases:
    python3 tests/fuzz/make_corpus.py [BUILD_DIR]     (default: build)"""
import os
import subprocess
import sys
import tempfile

FUNCTIONS = ["Lower", "RepSub", "GetPalata", "GetHBS", "GetBrigada", "GetAgeStr", "GetAge", "GetFio", "GetAlias"]

# Every test of the functions but the random, repeated and hostile ones,
# whose inputs the fuzzer makes itself (and the hostile ones are huge), and
# RepSub's agreement over 300 generated inputs.
TABLE_TESTS = (
    "-*Random*:Stress.*:Concurrency.*:HostileArguments.*:*EveryLengthAndPlace:*SixteenBitRange*"
    ":RepSub.EntryPointAgreesWithTheLiteralPasses")


def recorded_seeds(build):
    tests = os.path.join(build, "tests", "sanvel_tests")
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ, SANVEL_CORPUS_DIR=folder)
        subprocess.run([tests, "--gtest_filter=" + TABLE_TESTS, "--gtest_brief=1"], env=environment,
                       check=True, stdout=subprocess.DEVNULL)
        seeds = set()
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as seed:
                seeds.add(seed.read())
    return sorted(seeds)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(root, "build")
    seeds = recorded_seeds(build)
    if not seeds:
        sys.exit("no calls recorded: is %s/tests/sanvel_tests built?" % build)
    folder = os.path.join(root, "tests", "fuzz", "corpus")
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for index, data in enumerate(seeds):
        with open(os.path.join(folder, "%03d_%s" % (index, FUNCTIONS[data[0]])), "wb") as out:
            out.write(data)
    print("%d seeds written to %s" % (len(seeds), folder))


if __name__ == "__main__":
    main()
