#!/usr/bin/env python3
"""The share of statement lines in widget code.

Counts the statement lines of the product code: lines holding a string literal whose text begins
with an SQL verb (SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, REPLACE, WITH, BEGIN, ...).
The product code is every .cpp and .h under LIB/ and the programs' folders; the tests and benches
(tests/), the scripts, and the schema scripts of dbsetup are left out.

A file counts as widget code when it or its own header (the .h of the same name) includes a
widget or form header (a QtWidgets class, the QtWidgets module, a generated ui_*.h), declares a
class that derives from a widget class, or defines members of such a class (directly, or through
another class of the suite that does: the window's slots in admin_users.cpp are Admin's).
--direct leaves the last rule out (a file's own includes and classes only).

Prints the totals, the share in widget code and the widget files with their counts.
Usage: scripts/sql-share.py [--direct] [source folder]   (default: the folder above this script)
"""
import os
import re
import sys

ARGS = [a for a in sys.argv[1:] if a != '--direct']
DIRECT = '--direct' in sys.argv[1:]
ROOT = os.path.abspath(ARGS[0] if ARGS else os.path.join(os.path.dirname(__file__), '..'))
PRODUCT = ['LIB', 'Admin', 'reception', 'consult', 'preferences', 'dbsetup', 'status']
# The schema scripts: the tables, indexes and initial rows an install creates.
SCHEMA = {'dbsetup/schemascripts.cpp', 'dbsetup/schemaindexes.cpp', 'dbsetup/dbschema.cpp',
          'dbsetup/quantitycolumns.cpp', 'dbsetup/demopractice.cpp'}
VERBS = ('SELECT', 'INSERT', 'UPDATE', 'DELETE', 'CREATE', 'DROP', 'ALTER', 'REPLACE', 'WITH', 'BEGIN',
         'COMMIT', 'ROLLBACK', 'SAVEPOINT', 'RELEASE', 'LOCK', 'UNLOCK', 'TRUNCATE', 'PRAGMA', 'SET',
         'SHOW', 'GRANT', 'REVOKE', 'VACUUM', 'ANALYZE', 'EXPLAIN')
# A literal's text that begins with a verb, also inside an opening parenthesis ("(SELECT ...").
STATEMENT = re.compile(r'"[\s(]*(?:%s)\b' % '|'.join(VERBS))
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
CLASS = re.compile(r'\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{')
# A member defined at the start of a line ("void Admin::save(" or "Admin::Admin("), not a call.
MEMBER = re.compile(r'^(?:[\w:<>,*&]+[ \t]+)*(\w+)::~?\w+\s*\(', re.M)


def qt_widget_names():
    names = {'QtWidgets'}
    for base in ('/usr/include/x86_64-linux-gnu/qt6', '/usr/include/qt6', '/usr/lib/qt6/include'):
        folder = os.path.join(base, 'QtWidgets')
        if os.path.isdir(folder):
            names.update(n for n in os.listdir(folder) if n.startswith('Q') and '.' not in n)
            return names
    # Without the toolkit's headers: the common widget classes.
    names.update('QWidget QDialog QMainWindow QFrame QLabel QLineEdit QTextEdit QPushButton QComboBox '
                 'QTreeWidget QTableWidget QListWidget QWizard QWizardPage QGraphicsView QGraphicsScene '
                 'QMessageBox QApplication QSplitter QTabWidget QCheckBox QSpinBox QDateEdit QStatusBar '
                 'QValidator QStyledItemDelegate QTreeWidgetItem'.split())
    return names


def files():
    for top in PRODUCT:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if name.endswith(('.cpp', '.h')):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, ROOT), path


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def main():
    widget_headers = qt_widget_names()
    sources = {rel: strip_comments(open(path, encoding='utf-8', errors='replace').read()) for rel, path in files()}

    # Classes that derive from a widget class, directly or through the suite's own classes.
    bases = {}
    for text in sources.values():
        for name, derivation in CLASS.findall(text):
            bases.setdefault(name, set()).update(re.findall(r'[\w:]+', derivation))
    widgets = set(widget_headers)
    grown = True
    while grown:
        grown = False
        for name, parents in bases.items():
            if name not in widgets and any(p in widgets or p.startswith('Ui::') for p in parents):
                widgets.add(name)
                grown = True
    own = widgets - widget_headers

    total, in_widgets, per_file = 0, 0, {}
    for rel, text in sources.items():
        if rel in SCHEMA:
            continue
        count = sum(1 for line in text.splitlines() if STATEMENT.search(line))
        if not count:
            continue
        includes = [i.split('/')[-1] for i in INCLUDE.findall(text)]
        header = os.path.splitext(rel)[0] + '.h'
        if header != rel and header in sources:
            includes += [i.split('/')[-1] for i in INCLUDE.findall(sources[header])]
        widget = any(i in widget_headers or i.startswith('ui_') for i in includes) \
            or any(name in own for name, _ in CLASS.findall(text)) \
            or (not DIRECT and any(name in own for name in MEMBER.findall(text)))
        total += count
        if widget:
            in_widgets += count
            per_file[rel] = count

    share = 100.0 * in_widgets / total if total else 0.0
    print('statement lines: %d' % total)
    print('in widget code:  %d (%.0f %%) in %d files' % (in_widgets, share, len(per_file)))
    for rel, count in sorted(per_file.items(), key=lambda item: (-item[1], item[0])):
        print('%5d  %s' % (count, rel))


if __name__ == '__main__':
    main()
