#!/usr/bin/env python3
# Generates the tables of the script interfaces binding ("KestrovaInterfaces")
# from our C++ interface headers: for each interface of the list below, in
# order, its C++ declaration is found under src/, and every pure virtual
# method becomes a row: a script header with Thunk(&I::Method) when every
# parameter and the result have a script form, else a placeholder that keeps
# the method's place. Interfaces not declared in C++ yet go to the pending
# list (src/scripting/bindings/PendingScriptInterfaces.cpp keeps them by
# subsystem, by hand; its test lets that list only shrink). The script
# prints the names it found no declaration for.
#
# Methods that need more than a plain conversion are written by hand beside
# the unit's binding and named in the unit's overrides list (OVERRIDES
# below): the generated row then calls the hand-written routine.
#
# Usage: scripts/gen-script-bindings.py   (rewrites the generated files)
import os
import re
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
src = os.path.join(top, 'src')
out_dir = os.path.join(src, 'scripting', 'bindings')

# The bound interfaces, in registration order (parents first).

# Hand-written rows: (interface, method) -> name of a TPSNativeRoutine factory
# declared in the unit's binding header, with the header it registers. Each
# unit's folder may hold <unit>Overrides.list, lines "Interface.Method |
# routine | script header".
OVERRIDES = {}


def load_overrides(path):
    if os.path.exists(path):
        for line in open(path):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            key, routine, header = [p.strip() for p in line.split('|', 2)]
            OVERRIDES[key] = (routine, header)

all_files = []
for dirpath, _, files in os.walk(src):
    for f in files:
        if f.endswith('.h'):
            all_files.append(os.path.join(dirpath, f))
texts = {f: open(f, encoding='utf-8', errors='replace').read() for f in all_files}


def strip_comments(text):
    text = re.sub(r'//[^\n]*', '', text)
    return re.sub(r'/\*.*?\*/', '', text, flags=re.S)


def find_class(name):
    pattern = re.compile(r'\bclass\s+' + name + r'\s*:\s*([^{;]*)\{')
    for f, text in texts.items():
        m = pattern.search(text)
        if m and 'virtual' in m.group(1):
            return f, m
    return None, None


def find_enum_header(name):
    pattern = re.compile(r'KV_ENUM(?:_IN_CLASS)?\(\s*' + name + r'\s*,')
    for f, text in texts.items():
        if pattern.search(text):
            return f
    return None


def find_set_alias(name):
    pattern = re.compile(r'using\s+' + name + r'\s*=\s*TSet<\s*(\w+)\s*>')
    for f, text in texts.items():
        m = pattern.search(text)
        if m:
            return f, m.group(1)
    return None, None


# Script types of the types binding: enumerations and set types by name.
types_text = open(os.path.join(out_dir, 'KestrovaTypesBinding.cpp')).read() + \
    open(os.path.join(out_dir, 'DBTypesBinding.cpp')).read()
script_enums = set()
script_sets = set()
for m in re.finditer(r'\{kType, "", "(\w+)", "([^"]*)"\}', types_text):
    if m.group(2).startswith('('):
        script_enums.add(m.group(1))
    elif m.group(2).startswith('set of '):
        script_sets.add(m.group(1))

# Types of the interfaces binding ({"Name", "declaration"} in its table).
iface_types_text = open(os.path.join(out_dir, 'KestrovaInterfacesBinding.cpp')).read()
script_decls = {}  # script type -> declaration
for m in re.finditer(r'\{kType, "", "(\w+)", "([^"]*)"\}', types_text):
    script_decls[m.group(1)] = m.group(2)
for m in re.finditer(r'^\s*\{"(\w+)", "([^"]*)"\},', iface_types_text, re.M):
    script_decls[m.group(1)] = m.group(2)
script_records = {n for n, d in script_decls.items() if d.startswith('record ')}
script_arrays = {}  # element script type -> the dynamic array type
for n, d in script_decls.items():
    m = re.fullmatch(r'array of (\w+)', d)
    if m and m.group(1) not in script_arrays:
        script_arrays[m.group(1)] = n
# Program records with a script form (C++ type -> script record).
records_header = 'scripting/bindings/ScriptRecords.h'
cpp_records = {}
for m in re.finditer(r'KV_SCRIPT_RECORD\((\w+), "(\w+)"', open(os.path.join(src, records_header)).read()):
    if m.group(2) in script_records:
        cpp_records[m.group(1)] = m.group(2)
# Aliases of lists: using TFooArray = QList<TFoo>;
list_aliases = {}
for text in texts.values():
    for m in re.finditer(r'\busing\s+(\w+)\s*=\s*((?:QList|QVector|std::vector)<[^;]*>)\s*;', text):
        list_aliases.setdefault(m.group(1), m.group(2).strip())
# Aliases of fixed arrays: using TFoo = std::array<E, N>, or an alias of
# one; they cross as the script's static array type of the same name, whose
# bounds the script run time gives the array (element 0 is the lowest index).
fixed_aliases = {}
plain_aliases = {}
for text in texts.values():
    for m in re.finditer(r'\busing\s+(\w+)\s*=\s*std::array<\s*(\w+)\s*,[^;]*>\s*;', text):
        fixed_aliases.setdefault(m.group(1), m.group(2))
    for m in re.finditer(r'\busing\s+(\w+)\s*=\s*(\w+)\s*;', text):
        plain_aliases.setdefault(m.group(1), m.group(2))
for alias, target in plain_aliases.items():
    if target in fixed_aliases:
        fixed_aliases.setdefault(alias, fixed_aliases[target])
# Methods scripts do not reach by design: their program arrays are generic
# ones the script language has no form for.
# The dispatcher's overloads too: scripts broadcast, they do not post.
BY_DESIGN = {'IConfigValues.ReadStringArray', 'IConfigValues.WriteStringArray',
             'IStrings.AddStringArray', 'IStrings.ToStringArray',
             'IMessageDispatcher.PostMessage', 'IMessageDispatcher.PostMessageDelayed'}

declared = {}      # interface name -> header (relative to src)
for name in ['IPersistentStorage', 'IPersistentNull', 'IPersistentNumber', 'IPersistentString',
             'IPersistentBoolean', 'IPersistentDateTime', 'IPersistentArray', 'IPersistentObject',
             'IPersistentArrayEnumerator', 'ISXMLNode', 'ISXMLNodeList', 'ISXMLNodeListEnumerator',
             'ISXMLDocument', 'ISQLConnection', 'ISQLResultSet', 'ISQLPreparedStatement',
             'ISQLPreparedInsertStatement', 'IInterfaceList']:
    f, _ = find_class(name)
    declared[name] = os.path.relpath(f, src)
utility = set(declared)

includes = set()
pending = []
SCALARS = {
    'QString': 'string', 'bool': 'boolean', 'int': 'integer', 'qint32': 'integer', 'qint64': 'int64',
    'quint32': 'cardinal', 'unsigned': 'cardinal', 'double': 'double', 'float': 'single',
    'TTimeValue': 'TTimeValue', 'TDateTime': 'TDateTime', 'TObjectID': 'TObjectID', 'TColor': 'integer',
    'QVariant': 'Variant', 'QByteArray': 'RawByteString', 'quint8': 'byte', 'qint16': 'smallint',
    'TMessageType': 'TMessageType', 'TEnvelopeValue': 'TEnvelopeValue', 'TMessageHandle': 'TMessageHandle',
    # The engine library's record X, Y.
    'QPoint': 'TPoint',
}


def script_type(ctype, bound):
    """The script type of a C++ type (no reference), or None."""
    t = ctype.strip()
    if t in SCALARS:
        return SCALARS[t]
    m = re.fullmatch(r'TRef<\s*(I\w+)\s*>', t) or re.fullmatch(r'(I\w+)\s*\*', t) or re.fullmatch(r'(I\w+)', t)
    if m:
        name = m.group(1)
        if name == 'IInterface':
            return 'IInterface'
        if name in bound:
            if name in declared:
                includes.add(declared[name])
            return name
        return None
    if t in cpp_records:
        includes.add(records_header)
        return cpp_records[t]
    if t in fixed_aliases and re.match(r'array \[\s*\d+ \.\.', script_decls.get(t, '')):
        return t if script_type(fixed_aliases[t], bound) else None
    if t == 'QStringList':
        t = 'QList<QString>'
    if t in list_aliases:
        named = t
        t = list_aliases[t]
        # The program's array type of the same name, when scripts have it.
        if script_decls.get(named, '').startswith('array of ') and script_type(t, bound):
            return named
    m = re.fullmatch(r'(?:QList|QVector|std::vector)<\s*(.+?)\s*>', t)
    if m:
        element = script_type(m.group(1), bound)
        if element and element.lower() in {k.lower(): k for k in script_arrays}:
            return {k.lower(): v for k, v in script_arrays.items()}[element.lower()]
        return None
    if t == 'QUuid':
        return 'TGUID'
    if t in script_enums:
        f = find_enum_header(t)
        if f:
            includes.add(os.path.relpath(f, src))
            return t
        return None
    if t in script_sets:
        f, element = find_set_alias(t)
        if f and find_enum_header(element):
            includes.add(os.path.relpath(f, src))
            includes.add(os.path.relpath(find_enum_header(element), src))
            return t
        return None
    return None


def split_params(text):
    parts, depth, cur = [], 0, ''
    for ch in text:
        if ch in '<(':
            depth += 1
        elif ch in '>)':
            depth -= 1
        if ch == ',' and depth == 0:
            parts.append(cur)
            cur = ''
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


def param_form(param, index, bound):
    """(mode, script type, name) of a C++ parameter, or None."""
    param = re.sub(r'\s*=.*$', '', param).strip()
    m = re.fullmatch(r'(.*?)(\w+)', param)
    if not m or not m.group(1).strip():
        ctype, name = param, 'iValue%d' % index
    else:
        ctype, name = m.group(1).strip(), m.group(2)
    mode = ''
    if ctype.startswith('const ') and ctype.endswith('&'):
        ctype = ctype[6:-1].strip()
        if not re.fullmatch(r'I\w+', ctype):
            mode = 'const'
    elif ctype.startswith('const ') and ctype.endswith('*'):
        ctype = ctype[6:].strip()
    elif ctype.endswith('&'):
        ctype = ctype[:-1].strip()
        mode = 'var' if name.startswith('io') else 'out'
        if re.fullmatch(r'I\w+', ctype):
            return None
    elif ctype.startswith('const '):
        ctype = ctype[6:].strip()
    st = script_type(ctype, bound)
    if st is None:
        return None
    # An array given to the program is an open array: a script passes a
    # bracketed list or an array variable.
    if mode in ('', 'const') and script_decls.get(st, '').startswith('array of ') and st in script_arrays.values():
        st = script_decls[st]
    return mode, st, name


def header_text(kind, name, params, result):
    text = '%s %s' % (kind, name)
    if params:
        groups = []
        for mode, st, pname in params:
            if groups and groups[-1][0] == mode and groups[-1][1] == st:
                groups[-1][2].append(pname)
            else:
                groups.append([mode, st, [pname]])
        text += '( ' + '; '.join(('%s ' % g[0] if g[0] else '') + ', '.join(g[2]) + ' : ' + g[1] for g in groups) + ')'
    if result:
        text += ' : ' + result
    return text


METHOD = re.compile(r'\bvirtual\s+([^;{}]*?)\b(\w+)\s*\(([^;{}]*?)\)\s*(const)?\s*(?:noexcept)?\s*=\s*0\s*;', re.S)

# The generated code may include what the scripting library may include:
# headers of the libraries it links, and header-only ones of any other.
folder_of, links = {}, {}
for dirpath, _, files in os.walk(src):
    if 'CMakeLists.txt' in files:
        text = open(os.path.join(dirpath, 'CMakeLists.txt')).read()
        for m in re.finditer(r'kestrova_add_library\((\w+)([^)]*)\)', text, re.S):
            folder_of[m.group(1)] = os.path.relpath(dirpath, src)
            links[m.group(1)] = re.findall(r'\b(\w+)\b', m.group(2).split('LINK', 1)[1]) if 'LINK' in m.group(2) else []


def library_of(rel):
    best = None
    for name, folder in folder_of.items():
        if rel.startswith(folder + '/') and (best is None or len(folder) > len(folder_of[best])):
            best = name
    return best


def closure(name):
    seen, todo = {name}, [name]
    while todo:
        for dep in links.get(todo.pop(), []):
            if dep in folder_of and dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen




def includable(path, allowed):
    rel = os.path.relpath(path, src)
    return library_of(rel) in allowed or not os.path.exists(os.path.join(src, rel[:-2] + '.cpp'))




UNITS = [
    # (unit, folder under src, library, parts)
    ('KestrovaInterfaces', 'scripting/bindings', 'Scripting', 6),
    ('BassInterfaces', 'modules/BassAudio/Bindings', 'BassAudioBindings', 1),
    # The stream monitor's types unit comes first: its enumerations are known.
    ('StreamMonitorInterfaces', 'modules/StreamMonitor/Bindings', 'StreamMonitorBindings', 1,
     ['TMonitoredStreamState', 'TStreamMonitorActionList']),
    ('TCPRemoteInterfaces', 'Remotes/Bindings', 'TCPRemoteBindings', 1),
    ('CoreRemoteInterfaces', 'Remotes/Bindings', 'TCPRemoteBindings', 1),
    ('RESTInterfaces', 'Remotes/Bindings', 'TCPRemoteBindings', 1),
    ('LWCPInterfaces', 'modules/LWCP/Bindings', 'LWCPBindings', 1),
    ('WheatstoneInterfaces', 'modules/WheatNet/Bindings', 'WheatNetBindings', 1),
    ('AxiaInterfaces', 'modules/Axia/Bindings', 'AxiaBindings', 1),
    ('NexusInterfaces', 'modules/Nexus/Bindings', 'NexusBindings', 1,
     ['TNexusStationType', 'TNexusFixedField', 'TNexusMetadataSource', 'TNexusOption', 'TNexusOptions']),
    # The library database's interfaces, after the core ones they name.
    ('DBInterfaces', 'scripting/bindings', 'Scripting', 2),
]
bound_before = set()


def generate(unit, folder, library, PARTS, unit_enums=()):
    global includes
    includes = set()
    # A unit's own types: its enumerations, and the set types over them.
    for name in unit_enums:
        (script_sets if find_set_alias(name)[0] else script_enums).add(name)
    pending = []
    allowed = closure(library)
    INTERFACES = open(os.path.join(src, folder, unit + '.list')).read().split()
    load_overrides(os.path.join(src, folder, unit + 'Overrides.list'))
    out_dir = os.path.join(src, folder)
    tables = []
    bound = set(utility) | bound_before
    class_info = {}
    unreachable = []
    for name in INTERFACES:
        f, m = find_class(name)
        if not f:
            pending.append(name)
            continue
        if not includable(f, allowed):
            unreachable.append(name)
            continue
        class_info[name] = (f, m)
        declared[name] = os.path.relpath(f, src)
        bound.add(name)

    for name in INTERFACES:
        if name not in class_info:
            continue
        f, m = class_info[name]
        rel = os.path.relpath(f, src)
        includes.add(rel)
        bases = [b.strip().split()[-1] for b in m.group(1).split(',')]
        # A script interface has one parent: the last C++ base bound before it.
        bound_bases = [b for b in bases if b in utility or b in bound_before or b in [t[0] for t in tables]]
        if bound_bases:
            parent = bound_bases[-1]
        elif 'IInterface' in bases:
            parent = 'IUNKNOWN'
        else:
            sys.exit('%s: none of its bases %s is bound' % (name, bases))
        text = texts[f]
        start = m.end()
        end = text.index('\n};', start)
        body = strip_comments(text[start:end])
        methods = METHOD.findall(body)
        # Overloaded names (inline helpers too) need the member's exact type.
        counts = {}
        for _, mname, _, _ in methods:
            counts[mname] = len(re.findall(r'\b' + mname + r'\s*\(', body))
        rows = []
        for ret, mname, params_text, const in methods:
            ret = ret.strip()
            key = '%s.%s' % (name, mname)
            if key in OVERRIDES:
                routine, header = OVERRIDES[key]
                rows.append('M("%s", %s())' % (header, routine))
                continue
            forms = []
            ok = key not in BY_DESIGN
            for i, p in enumerate(split_params(params_text)):
                form = param_form(p, i + 1, bound)
                if form is None:
                    ok = False
                    break
                forms.append(form)
            result = None
            if ok and ret != 'void':
                r = ret[6:].strip() if ret.startswith('const ') else ret
                r = r[:-1].strip() if r.endswith('&') else r
                result = script_type(r, bound)
                ok = result is not None
            if not ok:
                rows.append('P("%s")' % mname)
                continue
            header = header_text('Function' if result else 'Procedure', mname, forms, result)
            if counts[mname] > 1:
                ptypes = ', '.join(re.sub(r'\s*=.*$', '', re.sub(r'\s+\w+$', '', re.sub(r'\s*=.*$', '', p))).strip()
                                   for p in split_params(params_text))
                member = 'static_cast<%s (I::*)(%s)%s>(&I::%s)' % (ret, ptypes, ' const' if const else '', mname)
            else:
                member = '&I::%s' % mname
            rows.append('M("%s", Thunk(%s))' % (header, member))
        tables.append((name, parent, rel, rows))

    # Every parent must be bound before its child.
    seen = set(utility) | bound_before
    for name, parent, rel, rows in tables:
        if parent != 'IUNKNOWN' and parent not in seen:
            sys.exit('%s: parent %s is not bound before it' % (name, parent))
        seen.add(name)

    chunk = (len(tables) + PARTS - 1) // PARTS
    for part in range(PARTS):
        part_tables = tables[part * chunk:(part + 1) * chunk]
        needed = set()
        for name, parent, rel, rows in part_tables:
            needed.add(rel)
        lines = ['// Generated by scripts/gen-script-bindings.py from the C++ interface headers: do not edit.',
                 '#include "%s/%sBinding.h"' % (folder, unit), '']
        for inc in sorted(includes):
            lines.append('#include "%s"' % inc)
        lines += ['', 'namespace {', '', 'using namespace ScriptThunks;', '']
        for name, parent, rel, rows in part_tables:
            lines.append('TScriptInterfaceTable Table_%s()' % name)
            lines.append('{')
            lines.append('    using I = %s;' % name)
            lines.append('    TScriptInterfaceTable t = Interface<I>(QStringLiteral("%s"), QStringLiteral("%s"), QStringLiteral("%s"));'
                         % (name, parent, rel))
            if rows:
                lines.append('    t.Methods = {')
                for r in rows:
                    lines.append('        %s,' % r)
                lines.append('    };')
            lines.append('    return t;')
            lines.append('}')
            lines.append('')
        lines += ['}  // namespace', '',
                  'void Append%sTables%d(std::vector<TScriptInterfaceTable>& ioTables)' % (unit, part + 1), '{']
        for name, parent, rel, rows in part_tables:
            lines.append('    ioTables.push_back(Table_%s());' % name)
        lines += ['}', '']
        if part == 0:
            lines += ['QStringList Listed%s()' % unit, '{', '    return {']
            lines += ['        QStringLiteral("%s"),' % n for n in INTERFACES]
            lines += ['    };', '}', '']
        with open(os.path.join(out_dir, '%sTables%d.cpp' % (unit, part + 1)), 'w') as fh:
            fh.write('\n'.join(lines))

    bound_before.update(t[0] for t in tables)
    script_enums.difference_update(unit_enums)
    print(unit + ': %d interfaces bound, %d pending: %s' % (len(tables), len(pending), ' '.join(pending)))
    print('declared beside code that %s may not include: %s' % (library, ' '.join(unreachable)))


for unit in UNITS:
    generate(*unit)
