#!/usr/bin/env python3
"""Re-indents a Python file in place, from the tokens of the tokenize module.

    python3 reindent.py FILE

Every block level becomes INDENT_SIZE blanks (default 4). Continuation lines
move with the line that starts their statement; lines that begin inside a
multi-line string are kept byte for byte. Tabs in indentation become blanks.

Exit codes: 0 success (file rewritten when it changed), 1 the file cannot be
tokenized (message on standard error, file untouched), 2 wrong arguments or
an unreadable/unwritable file.
"""

import io
import os
import sys
import tokenize

EXIT_OK = 0
EXIT_SYNTAX = 1
EXIT_USAGE = 2


def indent_size():
    try:
        value = int(os.environ.get("INDENT_SIZE", "4"), 10)
    except ValueError:
        return 4
    return value if 0 <= value <= 16 else 4


def leading_columns(line):
    """Width of the line's leading white space, tabs expanded to 8."""
    column = 0
    for ch in line:
        if ch == " ":
            column += 1
        elif ch == "\t":
            column = (column // 8 + 1) * 8
        elif ch == "\f":
            column = 0
        else:
            break
    return column


def split_ending(line):
    for ending in ("\r\n", "\n", "\r"):
        if line.endswith(ending):
            return line[: -len(ending)], ending
    return line, ""


def analyse(source):
    """Classifies the physical lines (1-based).

    Returns (starts, continuation_of, inside_string, comment_lines): starts
    maps the first line of each logical line to (original column, block
    depth); continuation_of maps its other lines to that first line;
    inside_string holds the lines that begin inside a string token;
    comment_lines lists the comment-only lines with the original indentation
    of each open block, to place them.
    """
    starts = {}
    continuation_of = {}
    inside_string = set()
    comment_lines = []
    depth = 0
    original_stack = [0]
    logical_start = None
    readline = io.StringIO(source).readline
    for tok in tokenize.generate_tokens(readline):
        kind, _text, (srow, scol), (erow, _ecol), line = tok
        if kind == tokenize.INDENT:
            depth += 1
            original_stack.append(leading_columns(line))
            continue
        if kind == tokenize.DEDENT:
            depth -= 1
            original_stack.pop()
            continue
        if erow > srow and kind not in (tokenize.NEWLINE, tokenize.NL):
            # Strings (and f-string parts) spanning lines: the later lines
            # belong to the literal.
            inside_string.update(range(srow + 1, erow + 1))
        if kind == tokenize.COMMENT and logical_start is None:
            comment_lines.append((srow, list(original_stack)))
            continue
        if kind in (tokenize.NL, tokenize.ENDMARKER, tokenize.ENCODING):
            continue
        if kind == tokenize.NEWLINE:
            logical_start = None
            continue
        if logical_start is None:
            logical_start = srow
            starts[srow] = (scol_columns(line, scol), depth)
        for row in range(srow, erow + 1):
            if row != logical_start:
                continuation_of.setdefault(row, logical_start)
    return starts, continuation_of, inside_string, comment_lines


def scol_columns(line, scol):
    return leading_columns(line[:scol] + "x")


def place_comment(column, stack, next_start, width):
    """Indentation of a comment-only line. A comment deeper than the open
    block, in front of a block's first statement, belongs to that block;
    otherwise it takes the deepest level whose original indentation is not
    deeper than the comment."""
    innermost = len(stack) - 1
    if next_start is not None and column > stack[-1] and next_start[1] > innermost:
        return next_start[1] * width
    candidates = [(orig, level) for level, orig in enumerate(stack)]
    if next_start is not None:
        candidates.append(next_start)
    best = 0
    best_orig = -1
    for orig, level in candidates:
        if best_orig < orig <= column:
            best, best_orig = level, orig
    return best * width


def reindent(source, width):
    lines = source.splitlines(keepends=True)
    starts, continuation_of, inside_string, comment_lines = analyse(source)
    new_indent = {}
    for row, (column, depth) in starts.items():
        new_indent[row] = depth * width
    ordered_starts = sorted(starts)

    def next_statement(row):
        for start in ordered_starts:
            if start > row:
                return starts[start]
        return None

    out = []
    comments = {row: stack for row, stack in comment_lines}
    for number, line in enumerate(lines, start=1):
        text, ending = split_ending(line)
        if number in inside_string:
            out.append(line)
            continue
        stripped = text.lstrip(" \t\f")
        column = leading_columns(text)
        if not stripped:
            out.append(ending)
            continue
        if number in starts:
            target = new_indent[number]
        elif number in continuation_of:
            start = continuation_of[number]
            shift = new_indent[start] - starts[start][0]
            target = max(0, column + shift)
        elif number in comments:
            target = place_comment(column, comments[number], next_statement(number), width)
        else:
            # Backslash-continued blank-ish lines and the like: keep the text.
            out.append(line)
            continue
        out.append(" " * target + stripped + ending)
    result = "".join(out)
    if result and not result.endswith(("\n", "\r")):
        result += "\n"
    return result


def main(argv):
    if len(argv) != 2:
        print("usage: python3 reindent.py FILE", file=sys.stderr)
        return EXIT_USAGE
    path = argv[1]
    try:
        with open(path, "rb") as handle:
            raw = handle.read()
    except OSError as error:
        print(f"reindent: cannot read {path}: {error.strerror}", file=sys.stderr)
        return EXIT_USAGE
    try:
        encoding, _ = tokenize.detect_encoding(io.BytesIO(raw).readline)
        source = raw.decode(encoding)
    except (SyntaxError, LookupError, UnicodeDecodeError) as error:
        print(f"reindent: {path}: {error}", file=sys.stderr)
        return EXIT_SYNTAX
    try:
        result = reindent(source, indent_size())
    except (tokenize.TokenError, IndentationError, SyntaxError) as error:
        print(f"reindent: {path}: {error}", file=sys.stderr)
        return EXIT_SYNTAX
    if result == source:
        return EXIT_OK
    try:
        with open(path, "wb") as handle:
            # "utf-8-sig" puts the byte-order mark back.
            handle.write(result.encode(encoding))
    except OSError as error:
        print(f"reindent: cannot write {path}: {error.strerror}", file=sys.stderr)
        return EXIT_USAGE
    return EXIT_OK


if __name__ == "__main__":
    sys.exit(main(sys.argv))
