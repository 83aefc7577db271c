#!/usr/bin/env python3
"""The one layout of the JSON assets, and the writing and checking of generated ones.

    python3 tools/asset_json.py [--check] [PATH ...]

Rewrites every .json file under the PATHs (default: the repository's assets/) in the layout
the generators write: one-space indents, every key and array entry on a line of its own, except
arrays of numbers (positions, colours, sizes), which stay on one line. `--check` writes nothing
and exits 1, naming the files, when one is not in that layout (the test suite runs it that way).

The generators (make_levels.py, make_survival.py) write through `write` and check through
`sync`, so a generated file is byte for byte what its script writes.
"""

import json
import os
import sys


def _is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def _format(v, indent):
    pad = " " * (indent + 1)
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [pad + json.dumps(k, ensure_ascii=False) + ": " + _format(x, indent + 1)
                 for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    if isinstance(v, list):
        if not v:
            return "[]"
        if all(_is_number(x) for x in v):
            return "[" + ", ".join(json.dumps(x) for x in v) + "]"
        items = [pad + _format(x, indent + 1) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    return json.dumps(v, ensure_ascii=False)


def dumps(doc):
    """The text of a JSON asset, with its final newline."""
    return _format(doc, 0) + "\n"


def write(path, doc, overwrite=True):
    if not overwrite and os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(dumps(doc))


def arguments():
    """A generator's command line, `[--check] [ASSETS_DIR]` and its own flags: the assets
    folder (default: the repository's assets/), whether to check only, and the other flags."""
    args = sys.argv[1:]
    flags = {a for a in args if a.startswith("--")}
    rest = [a for a in args if not a.startswith("--")]
    assets = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                               "assets")
    return assets, "--check" in flags, flags


def _same(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            return f.read() == text
    except FileNotFoundError:
        return False


def sync(outputs, assets, check, tool):
    """Writes each (path, document) of `outputs`; with `check`, writes nothing and exits 1
    naming the files that differ from what would be written."""
    stale = []
    for path, doc in outputs:
        if not check:
            write(path, doc)
        elif not _same(path, dumps(doc)):
            stale.append(os.path.relpath(path, assets))
    if stale:
        print(f"{tool}: out of date (run python3 tools/{tool}.py): " + ", ".join(stale),
              file=sys.stderr)
        sys.exit(1)


def _json_files(paths):
    for p in paths:
        if os.path.isfile(p):
            yield p
            continue
        for folder, _, files in os.walk(p):
            for name in sorted(files):
                if name.endswith(".json"):
                    yield os.path.join(folder, name)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    paths = [a for a in args if a != "--check"] or [
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")]
    off = []
    for path in _json_files(paths):
        with open(path, encoding="utf-8") as f:
            try:
                doc = json.load(f)
            except json.JSONDecodeError as e:
                print(f"{path}: does not parse: {e}", file=sys.stderr)
                sys.exit(1)
        if _same(path, dumps(doc)):
            continue
        if check:
            off.append(path)
        else:
            write(path, doc)
    if off:
        print("asset_json: not in the asset layout (run python3 tools/asset_json.py): "
              + ", ".join(off), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
