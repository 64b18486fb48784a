#!/usr/bin/env python3
# Checks the layering of the libraries: no library includes a header of a
# library it does not link (directly or through others) when that header has
# code of its own (header-only interfaces may be included); Classes includes
# no ...Types.h of a library above it; the foundation includes nothing above
# it. The libraries and their links are read from the CMakeLists under src/.
import os
import re
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
src = os.path.join(top, 'src')

folder_of = {}   # library name -> folder relative to src
links = {}       # library name -> linked library names
for dirpath, _, files in os.walk(src):
    if 'CMakeLists.txt' not in files:
        continue
    text = open(os.path.join(dirpath, 'CMakeLists.txt')).read()
    for m in re.finditer(r'kestrova_add_library\((\w+)([^)]*)\)', text, re.S):
        name, rest = m.group(1), m.group(2)
        folder_of[name] = os.path.relpath(dirpath, src)
        links[name] = re.findall(r'\b(\w+)\b', rest.split('LINK', 1)[1]) if 'LINK' in rest else []

def library_of(path):
    best = None
    for name, folder in folder_of.items():
        if path.startswith(folder + '/') and (best is None or len(folder) > len(folder_of[best])):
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

def resolve(include):
    for root in (src, os.path.join(src, 'lib')):
        path = os.path.join(root, include)
        if os.path.exists(path):
            return os.path.relpath(path, src)
    return None

faults = []
for dirpath, _, files in os.walk(src):
    for file in files:
        if not file.endswith(('.h', '.cpp')):
            continue
        path = os.path.relpath(os.path.join(dirpath, file), src)
        lib = library_of(path)
        if lib is None:
            continue
        allowed = closure(lib)
        for m in re.finditer(r'#include "([^"]+)"', open(os.path.join(src, path)).read()):
            target = resolve(m.group(1))
            other = library_of(target) if target else None
            if other is None or other in allowed:
                continue
            has_code = os.path.exists(os.path.join(src, target[:-2] + '.cpp'))
            if lib == 'Foundation' or has_code or (lib == 'Classes' and target.endswith('Types.h')):
                faults.append(f'{path}: includes {m.group(1)} of {other}')
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
