#!/usr/bin/env python3
"""Writes the fuzz target's seed corpus (corpus/) from the cases of the test
tables. Input format: function byte, 16-bit little-endian number, then the
texts separated by zero bytes. Run again after adding cases."""
import os
import struct

FUNCTIONS = {"Lower": 0, "RepSub": 1, "GetPalata": 2, "GetHBS": 3, "GetBrigada": 4,
             "GetAgeStr": 5, "GetAge": 6, "GetFio": 7, "GetAlias": 8}

CASES = [
    ("Lower", 0, ["ABC Def"]), ("Lower", 0, ["ИВАНОВ Иван Ё"]), ("Lower", 0, ["ЎЇҐЄІЂЉЊЌЋЏЈЅЃ"]),
    ("Lower", 0, ["Q" * 201]),
    ("RepSub", 0, ["Hello World", "world", "There"]), ("RepSub", 0, ["xaab", "ab", "b"]),
    ("RepSub", 0, ["ab", "a", "ab"]), ("RepSub", 0, ["aaaa", "a", ""]), ("RepSub", 0, ["abab", "ab", ""]),
    ("RepSub", 0, ["Москва МОСКВА москва", "москва", "X"]), ("RepSub", 0, ["a", "a", "aa"]),
    ("RepSub", 0, ["a.b.c", ".", ".."]), ("RepSub", 0, ["1;2;3", ";", ", "]), ("RepSub", 0, ["aXb", "x", "X"]),
    ("GetPalata", 2, ["Ward1;Ward2;Ward3;"]), ("GetPalata", 2, ["Ward1;Ward2"]), ("GetPalata", 3, ["A;;B;"]),
    ("GetPalata", -1, ["A;B;"]), ("GetPalata", 2, ["x;" + "0123456789" * 4 + ";"]),
    ("GetHBS", 1, []), ("GetHBS", 257, []), ("GetHBS", -1, []),
    ("GetBrigada", 3, ["Petrov", "Sidorov", "Kuznetsov", "Smirnov"]),
    ("GetBrigada", -1, ["Petrov", "Sidorov", "Kuznetsov", "Smirnov"]),
    ("GetBrigada", 3, ["Petrov", "", "Kuznetsov", "Smirnov"]),
    ("GetBrigada", 49, ["a" * 60, "b" * 60, "c" * 60, "d" * 60]),
    ("GetAge", 0, ["1960-05-17", "2001-05-17"]), ("GetAgeStr", 0, ["1960-05-17", "2001-05-16"]),
    ("GetAge", 0, ["-001-06-01", "2001-05-01"]), ("GetAge", 0, [" 960-05-17", "2001-05-17"]),
    ("GetAgeStr", 0, ["1100-01-01", "2001-01-01"]), ("GetAge", 0, ["1960-5-17", "2001-05-17"]),
    ("GetAge", 0, ["$7D0-05-17", "2001-05-17 10:00:00"]), ("GetAgeStr", 0, ["2000-02-29", "2001-03-01"]),
    ("GetFio", 0, ["Иванов Иван Иванович"]), ("GetFio", 0, ["Ivanov  Ivan"]), ("GetFio", 0, ["A  B"]),
    ("GetFio", 0, [" "]), ("GetFio", 0, ["Ivanov Ivan " + "B" * 60]), ("GetFio", 0, ["Ivanov " + "Abcdefghij" * 6]),
    ("GetAlias", 0, ["Name", "Alias"]), ("GetAlias", 0, ["Name", ""]), ("GetAlias", 0, ["Name", " "]),
]


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(folder, exist_ok=True)
    for index, (function, number, texts) in enumerate(CASES):
        data = bytes([FUNCTIONS[function]]) + struct.pack("<h", number)
        data += b"\0".join(text.encode("cp1251") for text in texts)
        with open(os.path.join(folder, "%02d_%s" % (index, function)), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
