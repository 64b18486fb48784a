#!/usr/bin/env python3
# Checks the libraries against the floors that docs/architecture.md states
# (its "Floors" table: one row per library, lowest first, each with the
# libraries it may include). A library may include the headers of those it
# names and of what they name in turn; a header of any other library only
# when it has no code of its own (no .cpp of the same name beside it: an
# interface). So an include into a higher floor's header with code fails
# whatever the libraries link. Further:
#   - every library that CMake makes (kestrova_add_library) has a row with
#     its folder, and every row a library;
#   - a library names only libraries of lower floors, and links (LINK) only
#     libraries it may include;
#   - the foundation includes nothing outside itself, not even headers;
#   - Classes includes no ...Types.h of a library above it.
# Prints one line per fault and exits 1 when there is any.
import os
import re
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
src = os.path.join(top, 'src')
architecture = os.path.join(top, 'docs', 'architecture.md')

ROW = re.compile(r'^\|\s*(\d+)\s*\|\s*`(\w+)`\s*\|\s*`([^`]+)`\s*\|([^|]*)\|')


def read_floors(path):
    """The Floors table: name -> (floor, folder under src, named libraries)."""
    floors = {}
    in_table = False
    for line in open(path, encoding='utf-8'):
        if line.startswith('#'):
            in_table = line.strip().lstrip('#').strip() == 'Floors'
            continue
        if not in_table:
            continue
        m = ROW.match(line)
        if not m:
            continue
        floor, name, folder, named = int(m.group(1)), m.group(2), m.group(3), m.group(4)
        folder = folder[len('src/'):] if folder.startswith('src/') else folder
        named_libraries = re.findall(r'`(\w+)`', named)
        # The program's own library ("every library") sits on all the others.
        if 'every library' in named:
            named_libraries = list(floors)
        floors[name] = (floor, folder.rstrip('/'), named_libraries)
    return floors


def read_libraries():
    """The libraries CMake makes: name -> (folder under src, linked names)."""
    libraries = {}
    for dirpath, _, files in os.walk(src):
        if 'CMakeLists.txt' not in files:
            continue
        text = open(os.path.join(dirpath, 'CMakeLists.txt'), encoding='utf-8').read()
        for m in re.finditer(r'kestrova_add_library\((\w+)([^)]*)\)', text, re.S):
            rest = m.group(2)
            linked = re.findall(r'\b(\w+)\b', rest.split('LINK', 1)[1]) if 'LINK' in rest else []
            libraries[m.group(1)] = (os.path.relpath(dirpath, src), linked)
    return libraries


def main():
    faults = []
    floors = read_floors(architecture)
    if not floors:
        print('docs/architecture.md: no Floors table found')
        return 1
    libraries = read_libraries()

    for name, (folder, _) in sorted(libraries.items()):
        if name not in floors:
            faults.append(f'{folder}: library {name} has no row in the Floors table')
        elif floors[name][1] != folder:
            faults.append(f'{name}: the Floors table says {floors[name][1]}, CMake builds {folder}')
    for name, (floor, folder, named) in sorted(floors.items()):
        if name not in libraries and not os.path.isdir(os.path.join(src, folder)):
            faults.append(f'Floors table: {name} ({folder}) is no folder')
        for other in named:
            if other not in floors:
                faults.append(f'Floors table: {name} names {other}, which has no row')
            elif floors[other][0] >= floor:
                faults.append(f'Floors table: {name} (floor {floor}) names {other} (floor {floors[other][0]})')

    def allowed(name):
        seen, todo = {name}, [name]
        while todo:
            for other in floors.get(todo.pop(), (0, '', []))[2]:
                if other not in seen:
                    seen.add(other)
                    todo.append(other)
        return seen

    for name, (folder, linked) in sorted(libraries.items()):
        may = allowed(name)
        for other in linked:
            if other in floors and other not in may:
                faults.append(f'{folder}/CMakeLists.txt: {name} links {other}, which it may not include')

    def library_of(path):
        best = None
        for name, (_, folder, _) in floors.items():
            if path.startswith(folder + '/') and (best is None or len(folder) > len(floors[best][1])):
                best = name
        return best

    def resolve(include):
        for root in (src, os.path.join(src, 'lib')):
            path = os.path.join(root, include)
            if os.path.exists(path):
                return os.path.relpath(path, src)
        return None

    for dirpath, _, files in os.walk(src):
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp')):
                continue
            path = os.path.relpath(os.path.join(dirpath, file), src)
            lib = library_of(path)
            if lib is None:
                continue
            may = allowed(lib)
            text = open(os.path.join(src, path), encoding='utf-8').read()
            for m in re.finditer(r'#include "([^"]+)"', text):
                target = resolve(m.group(1))
                other = library_of(target) if target else None
                if other is None or other in may:
                    continue
                has_code = os.path.exists(os.path.join(src, target[:-2] + '.cpp'))
                higher = floors[other][0] > floors[lib][0]
                if lib == 'Foundation':
                    faults.append(f'{path}: the foundation includes {m.group(1)} of {other}')
                elif has_code:
                    where = 'a higher floor' if higher else 'a library it does not name'
                    faults.append(f'{path}: includes {m.group(1)}, a header with code of {other} ({where})')
                elif lib == 'Classes' and higher and target.endswith('Types.h'):
                    faults.append(f'{path}: includes {m.group(1)} of {other}, above Classes')

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
