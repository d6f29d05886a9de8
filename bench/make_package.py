#!/usr/bin/env python3
"""Writes a test package for the updater benchmarks.
  make_package.py mixed OUT.zip    about 50 MB of mixed files: programs of random
                                   bytes, text, and a few thousand small files
  make_package.py random MB OUT.zip  MB of random bytes in 1 MB files, stored"""
import base64
import os
import random
import sys
import zipfile

MB = 1 << 20
PROGRAM = b"#!/bin/sh\nexit 0\n"


def add_program(archive):
    info = zipfile.ZipInfo("kelvoxphone")
    info.external_attr = 0o100755 << 16
    info.create_system = 3
    archive.writestr(info, PROGRAM)


def mixed(out):
    rng = random.Random(7)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        add_program(archive)
        for i in range(35):
            archive.writestr("lib/plugins/lib%02d.so" % i, rng.randbytes(MB))
        for i in range(300):
            text = base64.encodebytes(rng.randbytes(38 * 1024))
            archive.writestr("share/doc/page%03d.txt" % i, text)
        for i in range(2000):
            words = b" ".join(rng.choice([b"call", b"skin", b"sound", b"line", b"menu"])
                              for _ in range(800))
            archive.writestr("Skins/theme%02d/item%04d.xml" % (i % 20, i), words)


def random_package(megabytes, out):
    rng = random.Random(11)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
        add_program(archive)
        for i in range(megabytes):
            archive.writestr("data/block%04d.bin" % i, rng.randbytes(MB))


if __name__ == "__main__":
    if sys.argv[1] == "mixed":
        mixed(sys.argv[2])
    else:
        random_package(int(sys.argv[2]), sys.argv[3])
