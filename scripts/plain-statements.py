#!/usr/bin/env python3
"""Statements that bypass the database layer's helpers.

Every statement of the suite goes through the helpers of LIB/db (Db::select, Db::exec, DbWork,
Db::transact): they bind values one way, open a lost connection again and run a read once more,
and give every write transaction its token. A plain QSqlQuery::exec or QSqlQuery::prepare does
none of that: after a server restart it shows the user a box. This scan finds them in the product
code (LIB/ and the programs' folders):

  - exec( or prepare( called on a variable, parameter or member declared as a QSqlQuery (or a
    pointer or reference to one) in the same file, or on a QSqlQuery(...) made on the spot;
  - a QSqlQuery built with a statement text, which runs it at once;
  - QSqlDatabase::exec.

Left out: the database layer itself (LIB/db/) and the installer's schema work (dbsetup/: it makes,
upgrades and restores a whole database on its own connection, where a failure ends the run), and
the widget-code files of ALLOWED below, each with its count. The scan fails (exit 1) on a plain
statement anywhere else, on a listed file with more than its count, and on a listed file that no
longer has any (the list is kept exact: remove the line). With --list it prints every file with
its count and passes.

Usage: scripts/plain-statements.py [--list] [source folder]   (default: the folder above this one)
"""
import os
import re
import sys

ARGS = [a for a in sys.argv[1:] if not a.startswith('--')]
LIST = '--list' in sys.argv[1:]
ROOT = os.path.abspath(ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), '..'))
PRODUCT = ['LIB', 'Admin', 'reception', 'consult', 'preferences', 'dbsetup', 'status']
LAYER = ('LIB/db/', 'dbsetup/')

# Widget-code files whose statements are still written in place, each with the count of its
# plain statements; nothing may be added. Every such statement has moved into an engine class,
# so the list is empty.
ALLOWED = {}

DECL = re.compile(r'\bQSqlQuery\b\s*[&*]?\s*(?:const\s+)?[&*]?\s*(\w+)\s*(?=[;({=,)\[])')
DBDECL = re.compile(r'\bQSqlDatabase\b\s*[&*]?\s*(\w+)\s*(?=[;({=,)\[])')
TEMP = re.compile(r'\bQSqlQuery\s*\([^;{}]*\)\s*\.\s*(?:exec|prepare)\s*\(')
# A QSqlQuery made with a text: QSqlQuery q("SELECT ...") or QSqlQuery q(QStringLiteral(...)).
RUNNING = re.compile(r'\bQSqlQuery\s+\w+\s*\(\s*(?:QStringLiteral\s*\(|QLatin1String\s*\(|QString\s*\(|")')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
STRING = re.compile(r'"(?:\\.|[^"\\\n])*"')


def strip(text):
    # Comments out, string contents blanked (a statement text is no call).
    text = COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)
    return STRING.sub('""', text)


def count(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        raw = f.read()
    text = strip(raw)
    found = 0
    names = set(DECL.findall(text)) - {'const'}
    if names:
        call = re.compile(r'\b(?:%s)\s*(?:\.|->)\s*(?:exec|prepare)\s*\(' % '|'.join(map(re.escape, sorted(names))))
        found += len(call.findall(text))
    found += len(TEMP.findall(text))
    found += len(RUNNING.findall(COMMENT.sub('', raw)))
    dbs = set(DBDECL.findall(text)) - {'const'}
    if dbs:
        call = re.compile(r'\b(?:%s)\s*(?:\.|->)\s*exec\s*\(' % '|'.join(map(re.escape, sorted(dbs))))
        found += len(call.findall(text))
    return found


def main():
    counts = {}
    for top in PRODUCT:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, ROOT).replace(os.sep, '/')
                if rel.startswith(LAYER):
                    continue
                n = count(path)
                if n:
                    counts[rel] = n
    if LIST:
        for rel in sorted(counts):
            print('%3d %s%s' % (counts[rel], rel, '' if rel in ALLOWED else '   (not allowed)'))
        return 0
    problems = []
    for rel in sorted(counts):
        if rel not in ALLOWED:
            problems.append('%s: %d plain statement(s); go through Db::select, Db::exec, DbWork or Db::transact'
                            % (rel, counts[rel]))
        elif counts[rel] > ALLOWED[rel]:
            problems.append('%s: %d plain statement(s), %d allowed' % (rel, counts[rel], ALLOWED[rel]))
    for rel in sorted(ALLOWED):
        if counts.get(rel, 0) < ALLOWED[rel]:
            problems.append('%s: %d plain statement(s) left of the %d allowed: lower its count in ALLOWED '
                            '(remove the line at 0)' % (rel, counts.get(rel, 0), ALLOWED[rel]))
    for p in problems:
        print(p)
    if not problems:
        print('no plain statements outside the database layer; %d widget files still allowed' % len(ALLOWED))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
