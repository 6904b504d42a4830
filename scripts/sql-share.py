#!/usr/bin/env python3
"""The share of statement lines that compile into libraries linking widgets.

Counts every statement line of the product code and gives each to the library its source
compiles into, as the CMake files list them (ClinovaEngine, ClinovaSchemaScripts, ClinovaBase,
Clinova, AdminCore, ReceptionCore, ...). A library links widgets when it or a library it links
links Qt6::Widgets. The installer (the libraries and the program of dbsetup/ that link widgets)
is counted apart from the stations' widget libraries.

A statement line is a source line that holds part of a statement's text, whichever way it is
written: a plain literal or one in QStringLiteral/QLatin1String, in any case, over one line or
several (adjacent literals, "+" concatenations with values and dialect pieces between them,
.arg()), and the pieces a statement variable takes later ("sql += ..."). A statement starts with
a literal whose text begins with an SQL verb and has the shape of a statement (SELECT ... FROM,
INSERT INTO, UPDATE ... SET, DELETE FROM, CREATE TABLE, ...); a literal that is a statement's
clause on its own (" WHERE ...", " AND ...", "(CASE WHEN ...") counts as well. Comments never
count. Files in the product folders that no target lists are shown apart.

Prints the statement lines by library, the share in widget libraries (without and with the
installer) and the files of the widget libraries with their counts. --list prints every
counted line with its file and line number (to check what the counter takes for a statement).
--max-widget-share N exits with 1 when the stations' widget libraries (the installer apart) hold
more than N percent of the statement lines outside the schema scripts.
Usage: scripts/sql-share.py [--list] [--max-widget-share N] [source folder]
       (default folder: the one above this script)
"""
import os
import re
import sys

PRODUCT_DIRS = ['LIB', 'Admin', 'reception', 'consult', 'preferences', 'dbsetup', 'status']
# The folder whose widget-linking targets are the installer.
INSTALLER_DIR = 'dbsetup'
# The library of the schema scripts (tables, indexes, triggers and initial rows).
SCHEMA_TARGET = 'ClinovaSchemaScripts'

# ---------------------------------------------------------------------------------------------
# CMake: the targets, their sources and what they link.


def cmake_commands(text):
    """The commands of a CMake file as (name, [arguments]), comments and quotes handled."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '#':
            while i < n and text[i] != '\n':
                i += 1
            continue
        m = re.compile(r'([A-Za-z_]\w*)\s*\(').match(text, i)
        if not m:
            i += 1
            continue
        name = m.group(1).lower()
        i = m.end()
        depth, args, cur = 1, [], ''
        while i < n and depth:
            c = text[i]
            if c == '#':
                while i < n and text[i] != '\n':
                    i += 1
                continue
            if c == '"':
                j = i + 1
                while j < n and text[j] != '"':
                    j += 2 if text[j] == '\\' else 1
                cur += text[i + 1:j]
                i = j + 1
                continue
            if c == '(':
                depth += 1
            elif c == ')':
                depth -= 1
                if not depth:
                    break
            if c.isspace() or c in '()':
                if cur:
                    args.append(cur)
                    cur = ''
            else:
                cur += c
            i += 1
        if cur:
            args.append(cur)
        out.append((name, args))
        i += 1
    return out


class Targets:
    KEYWORDS = {'STATIC', 'SHARED', 'MODULE', 'OBJECT', 'INTERFACE', 'PUBLIC', 'PRIVATE', 'EXCLUDE_FROM_ALL',
                'WIN32', 'MACOSX_BUNDLE'}

    def __init__(self, root):
        self.root = root
        self.vars = {}
        self.sources = {}   # target -> list of paths relative to root
        self.links = {}     # target -> set of linked names
        self.folder = {}    # target -> folder of its CMake file
        self.read('')

    def expand(self, arg):
        for _ in range(10):
            new = re.sub(r'\$\{(\w+)\}', lambda m: ';'.join(self.vars.get(m.group(1), [])), arg)
            if new == arg:
                break
            arg = new
        return [a for a in arg.split(';') if a]

    def read(self, folder):
        path = os.path.join(self.root, folder, 'CMakeLists.txt')
        if not os.path.exists(path):
            return
        for name, raw in cmake_commands(open(path, encoding='utf-8').read()):
            args = [x for a in raw for x in self.expand(a)]
            if not args:
                continue
            if name == 'set':
                self.vars[args[0]] = [a for a in args[1:] if a not in ('CACHE', 'INTERNAL', 'PATH', 'STRING')]
            elif name in ('add_library', 'add_executable', 'target_sources'):
                target = args[0]
                self.folder.setdefault(target, folder)
                files = self.sources.setdefault(target, [])
                for a in args[1:]:
                    if a in self.KEYWORDS or a.startswith('$<'):
                        continue
                    rel = os.path.normpath(os.path.join(self.root, folder, a) if not os.path.isabs(a) else a)
                    if os.path.isfile(rel):
                        files.append(os.path.relpath(rel, self.root))
                self.links.setdefault(target, set())
            elif name == 'target_link_libraries':
                self.links.setdefault(args[0], set()).update(a for a in args[1:] if a not in self.KEYWORDS)
            elif name == 'add_subdirectory':
                self.read(os.path.join(folder, args[0]))
            elif name == 'foreach' and len(args) > 2 and args[0] == 'program':
                # The top folder adds the programs' folders in a loop.
                for sub in args[1:]:
                    self.vars.setdefault('_programs', []).append(sub)
        if folder == '':
            for sub in self.vars.get('_programs', []):
                self.read(sub)

    def widgets(self, target, seen=None):
        seen = seen or set()
        if target in seen:
            return False
        seen.add(target)
        for name in self.links.get(target, ()):
            if name == 'Qt6::Widgets' or (name in self.links and self.widgets(name, seen)):
                return True
        return False


# ---------------------------------------------------------------------------------------------
# C++: the tokens of a source, and the statement lines among them.

TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\((?P<rawtext>.*?)\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?P<text>(?:[^"\\\n]|\\.)*)")
  | (?P<char>'(?:[^'\\\n]|\\.)*')
  | (?P<pre>^[ \t]*\#[^\n]*(?:\\\n[^\n]*)*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<number>\d[\w.']*)
  | (?P<punct>::|->|\+=|==|!=|<=|>=|&&|\|\||[^\s\w])
''', re.S | re.M | re.X)


class Tok:
    __slots__ = ('kind', 'text', 'line', 'last')

    def __init__(self, kind, text, line, last):
        self.kind, self.text, self.line, self.last = kind, text, line, last


def tokens(source):
    out = []
    line = 1
    pos = 0
    for m in TOKEN.finditer(source):
        line += source.count('\n', pos, m.start())
        pos = m.start()
        span = m.group(0).count('\n')
        kind = m.lastgroup
        if kind in ('raw', 'string'):
            text = m.group('rawtext') if kind == 'raw' else m.group('text')
            out.append(Tok('string', text, line, line + span))
        elif kind not in ('comment', 'pre'):
            out.append(Tok(kind, m.group(0), line, line + span))
    return out


# The start of a statement: a verb and what must follow it (case ignored).
STARTS = [
    r'select\s+(?:distinct\s+)?(?:.+?\sfrom\s+[\w(%]|@@?\w+|(?:count|sum|max|min|avg|coalesce|last_insert_id|currval|'
    r'lastval|version|current_database|database|sqlite_version|now|nextval|setval|pg_\w+|\d)\s*\(?|[\w.]+\s*$|'
    r'[\w.*]+\s*,|\*|\?|\d+\s*$|1\b)',
    r'insert\s+(?:or\s+\w+\s+|ignore\s+)?into\s+[\w%]',
    r'replace\s+into\s+[\w%]',
    r'update\s+[\w%]+\s+set\s',
    r'update\s+[\w%]+\s*$',
    r'delete\s+from\s+[\w%]',
    r'(?:create|drop)\s+(?:or\s+replace\s+|unique\s+|temporary\s+|temp\s+)*'
    r'(?:table|index|database|user|role|trigger|view|function|procedure|sequence|schema)\b',
    r'alter\s+(?:table|database|user|role|sequence|index)\s',
    r'truncate\s+(?:table\s+)?[\w%]',
    r'with\s+(?:recursive\s+)?\w+(?:\s*\([\w\s,]*\))?\s+as\s*\(',
    r'begin(?:\s+(?:immediate|exclusive|deferred|transaction|work))?\s*;?\s*$',
    r'start\s+transaction\b',
    r'(?:commit|rollback)(?:\s+(?:work|transaction|to\s+(?:savepoint\s+)?\w+))?\s*;?\s*$',
    r'(?:savepoint|release\s+(?:savepoint\s+)?)\s*\w+\s*$',
    r'pragma\s+\w+',
    r'set\s+(?:names|session|global|local|autocommit|sql_mode|foreign_key_checks|unique_checks|'
    r'transaction|time\s+zone|client_encoding|search_path|standard_conforming_strings|'
    r'innodb_\w+|wsrep_\w+|password|statement_timeout|lock_timeout|@@?\w+)\b',
    r'show\s+(?:tables|databases|variables|status|grants|create|columns|index|full|global|session|'
    r'server_version|transaction|\w+_\w+)\b',
    r'grant\s+.+\s+on\s',
    r'revoke\s+.+\s+on\s',
    r'lock\s+tables?\s',
    r'unlock\s+tables',
    r'flush\s+(?:privileges|tables)',
    r'vacuum\b\s*(?:\w+\s*)?$',
    r'analyze\b\s*(?:\w+\s*)?$',
    r'explain\s+(?:query\s+plan\s+|analyze\s+)?(?:select|insert|update|delete)\b',
    r'(?:values|on\s+conflict|on\s+duplicate\s+key)\b',
]
START = re.compile(r'^[\s(]*(?:%s)' % '|'.join(STARTS), re.I | re.S)
# A clause of a statement written on its own (a piece the statement is put together from): it
# begins with an upper-case keyword, or holds a clause or a bound comparison ("Code=?").
CLAUSE_KEYWORDS = (r'SELECT|FROM|WHERE|AND|OR|NOT|ORDER\s+BY|GROUP\s+BY|HAVING|UNION(?:\s+ALL)?|'
                   r'(?:LEFT\s+|RIGHT\s+|INNER\s+|CROSS\s+|OUTER\s+)*JOIN|ON|SET|VALUES|LIMIT|OFFSET|THEN|ELSE|'
                   r'END|WHEN|AS|IN|LIKE|BETWEEN|ASC|DESC|DISTINCT|FOR\s+UPDATE|CASE|COALESCE|SUM|COUNT|MAX|MIN|'
                   r'ROUND|ABS|IS\s+(?:NOT\s+)?NULL')
CLAUSE_INSIDE = (r'\sFROM\s+[A-Za-z_(%]|\bWHERE\s|\bORDER\s+BY\s|\bGROUP\s+BY\s|\bJOIN\s+\w+\s+(?:\w+\s+)?ON\s|'
                 r'\bCASE\s+WHEN\s|\bIS\s+(?:NOT\s+)?NULL\b|[\w.]\s*(?:=|<>|!=|<=|>=)\s*\?|\w\s+[<>]\s*\?')
CLAUSE = re.compile(r'^[\s(,]*(?:%s)(?:\s|\(|$)|%s' % (CLAUSE_KEYWORDS, CLAUSE_INSIDE), re.S)
# A text that is a user's message, not SQL: a capital, then lower-case words.
PROSE = re.compile(r'^[\s(]*[A-Z][a-z]+(?:\s+[a-z\'"][\w\'"]*){2,}')
WRAPPERS = {'QStringLiteral', 'QLatin1String', 'QLatin1StringView', 'QString', 'QByteArrayLiteral', 'QByteArray',
            'QStringView', 'fromLatin1', 'fromUtf8', 'QT_TRANSLATE_NOOP'}


def is_start(text):
    if not START.match(text):
        return False
    # A caption ("Update User", "Create Database"): the verb with a capital and lower-case rest.
    verb = re.match(r'[\s(]*(\w+)', text).group(1)
    if verb[0].isupper() and verb[1:].islower() and not re.search(r'[=?*]|\bFROM\b|\bINTO\b|\bSET\b|\bWHERE\b', text):
        return False
    # "Update the list", "Select a file from the folder": the words of a message.
    if PROSE.match(text) and not re.search(r'[=?*]|\bFROM\b|\bINTO\b|\bSET\b|\bWHERE\b|\bTABLE\b', text):
        return False
    return True


def is_clause(text):
    # A keyword alone ("ON", "AS") is a setting's value or a word; a clause has more ("AND ", "IN (").
    if not re.search(r'[\s(]', text):
        return False
    return bool(CLAUSE.search(text)) and not PROSE.match(text)


def statement_lines(source):
    toks = tokens(source)
    n = len(toks)
    lines = set()
    variables = set()

    def skip_group(i):
        """From an opening bracket at i to the token after its closing one."""
        open_, close = toks[i].text, {'(': ')', '[': ']', '{': '}'}[toks[i].text]
        depth = 0
        while i < n:
            if toks[i].text == open_:
                depth += 1
            elif toks[i].text == close:
                depth -= 1
                if not depth:
                    return i + 1
            i += 1
        return n

    def operand(i):
        """An operand of a concatenation from i: literals, names, calls, members; the next index."""
        start = i
        while i < n:
            t = toks[i]
            if t.kind in ('string', 'ident', 'number', 'char'):
                i += 1
            elif t.text in ('::', '.', '->', '!', '-') and i + 1 < n:
                i += 1
            elif t.text in ('(', '['):
                i = skip_group(i)
            elif t.text == '?' and i > start:
                # A choice inside an operand: both branches belong to the statement.
                i += 1
            elif t.text == ':' and i > start:
                i += 1
            else:
                break
        return i

    def chain(i, open_wrappers):
        """The extent of a statement from its first literal at i: the index after its last token."""
        end = i + 1
        i += 1
        while i < n:
            t = toks[i]
            if t.kind == 'string':
                i += 1
            elif t.text == ')' and open_wrappers:
                open_wrappers -= 1
                i += 1
            elif t.text == '.' and i + 2 < n and toks[i + 1].kind == 'ident' and toks[i + 2].text == '(':
                i = skip_group(i + 2)
            elif t.text == '+' and i + 1 < n:
                j = operand(i + 1)
                if j == i + 1:
                    break
                i = j
            else:
                break
            end = i
        return end

    def wrappers_before(i):
        count = 0
        while i - 2 >= 0 and toks[i - 1].text == '(' and toks[i - 2].text in WRAPPERS:
            count += 1
            i -= 2
        return count

    def mark(a, b):
        for t in toks[a:b]:
            if t.kind == 'string' or t.kind in ('ident', 'number'):
                lines.update(range(t.line, t.last + 1))

    def assigned(i):
        """The variable a statement starting at i is given to ("sql = ...", "QString sql(...)")."""
        j = i
        while j - 2 >= 0 and toks[j - 1].text == '(' and toks[j - 2].text in WRAPPERS:
            j -= 2
        if j >= 2 and toks[j - 1].text in ('=', '+=', '(', '{') and toks[j - 2].kind == 'ident':
            return toks[j - 2].text
        return None

    i = 0
    while i < n:
        t = toks[i]
        if t.kind == 'string' and (is_start(t.text) or is_clause(t.text)):
            end = chain(i, wrappers_before(i))
            mark(i, end)
            name = assigned(i)
            if name:
                variables.add(name)
            i = end
            continue
        # A statement variable takes a piece: "sql += ...", or is joined to more: "sql + ...".
        if t.kind == 'ident' and t.text in variables and i + 1 < n:
            if toks[i + 1].text == '+' and (i == 0 or toks[i - 1].text not in ('.', '->', '::')):
                end = chain(i, 0)
                mark(i + 1, end)
                i = end
                continue
            if toks[i + 1].text == '+=':
                j = i + 2
                while j < n and toks[j].kind != 'string' and toks[j].text not in (';', '{', '}'):
                    j += 1
                if j < n and toks[j].kind == 'string':
                    end = chain(j, wrappers_before(j))
                    mark(j, end)
                    i = end
                    continue
        i += 1
    return lines


# ---------------------------------------------------------------------------------------------


def main():
    argv = sys.argv[1:]
    listing = '--list' in argv
    limit = None
    if '--max-widget-share' in argv:
        k = argv.index('--max-widget-share')
        limit = float(argv[k + 1])
        del argv[k:k + 2]
    rest = [a for a in argv if not a.startswith('--')]
    root = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), '..'))

    targets = Targets(root)
    owner = {}
    for target, files in targets.sources.items():
        for rel in files:
            owner.setdefault(rel, target)

    product = []
    for top in PRODUCT_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(('.cpp', '.h')):
                    product.append(os.path.relpath(os.path.join(folder, name), root))

    def library(rel):
        if rel in owner:
            return owner[rel]
        # A header no list names belongs with its source.
        base = os.path.splitext(rel)[0]
        for ext in ('.cpp', '.h'):
            if base + ext in owner:
                return owner[base + ext]
        return None

    per_target, per_file, unlisted = {}, {}, {}
    for rel in sorted(product):
        source = open(os.path.join(root, rel), encoding='utf-8', errors='replace').read()
        found = statement_lines(source)
        if not found:
            continue
        target = library(rel)
        if listing:
            text = source.splitlines()
            for ln in sorted(found):
                print('%s:%d: [%s] %s' % (rel, ln, target or '-', text[ln - 1].strip()))
        if target is None:
            unlisted[rel] = len(found)
            continue
        per_target[target] = per_target.get(target, 0) + len(found)
        per_file[rel] = (target, len(found))

    def kind(target):
        if not targets.widgets(target):
            return 'engine'
        return 'installer' if targets.folder.get(target, '').split('/')[0] == INSTALLER_DIR else 'widgets'

    total = sum(per_target.values())
    sums = {'engine': 0, 'widgets': 0, 'installer': 0}
    for target, count in per_target.items():
        sums[kind(target)] += count
    schema = per_target.get(SCHEMA_TARGET, 0)

    def share(count, of):
        return 100.0 * count / of if of else 0.0

    print('statement lines by library:')
    for target, count in sorted(per_target.items(), key=lambda item: (kind(item[0]), -item[1], item[0])):
        print('%6d  %-22s %s' % (count, target, kind(target)))
    for rel, count in sorted(unlisted.items()):
        print('%6d  %-22s (in no target)' % (count, rel))
    print('statement lines: %d (%d of them the schema scripts of %s)' % (total, schema, SCHEMA_TARGET))
    print('in widget libraries: %d, %.1f %% of all (%.1f %% of those outside the schema scripts)'
          % (sums['widgets'], share(sums['widgets'], total), share(sums['widgets'], total - schema)))
    print('in the installer:    %d, %.1f %% of all (%.1f %% of those outside the schema scripts)'
          % (sums['installer'], share(sums['installer'], total), share(sums['installer'], total - schema)))
    print('files of widget libraries and the installer:')
    for rel, (target, count) in sorted(per_file.items(), key=lambda item: (-item[1][1], item[0])):
        if kind(target) != 'engine':
            print('%6d  %s  (%s)' % (count, rel, target))
    if limit is not None and share(sums['widgets'], total - schema) > limit:
        print('more than %.1f %% of the statement lines outside the schema scripts are in widget libraries'
              % limit)
        sys.exit(1)


if __name__ == '__main__':
    main()
