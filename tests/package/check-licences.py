#!/usr/bin/env python3
"""Checks that a package's licences match what its binaries link.

Usage:
  check-licences.py PACKAGE --binary NAME=PATH [--binary NAME=PATH] [--repo DIR] [--root PREFIX=DIR ...]
                    [--copyright FILE] [--docs DIR]

PACKAGE is a .deb, a .tar.gz or a .zip made by scripts/package.sh, or a licence folder (a build
tree's licenses/, whose files the Windows installer takes). Each --binary names one of the
package's binaries as its licences' README.txt does (module, vorl) and gives the unstripped file
the build tree holds; the packaged file must be the same build (same GNU build ID, or the same
machine code).

What is linked is read from the binaries' symbols (nm), the libraries they load (their dynamic
section or import table) and the version strings compiled into them. It fails, with one line for
each fault, when:
  - a component is linked into a binary and README.txt does not list it for that binary, or lists
    it for a binary it is not linked into, or gives another version than the version string the
    binary holds (where it holds one);
  - a text README.txt names is missing or empty, or the folder holds a text no component names;
  - the binaries' licence is not the one their JUCE version calls for (AGPLv3 for JUCE 8 and
    later, GPLv3 or later for JUCE 7), or its text is not there.
With a Debian copyright file (the .deb's own, or --copyright), it fails too when a Files pattern
matches no file in the tree it names (PREFIX/ in a pattern is a --root, any other path is in the
repository, --repo), when the header's Comment does not say what a prefix stands for, when a
licence has no text (other than a pointer to /usr/share/common-licenses/ for the licences that
folder holds) or a text that none of the package's licence files holds, and when a listed
component has no Files paragraph or a Files paragraph names no listed component.
"""

import argparse
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

# How each component shows in a binary: a defined symbol whose name (demangled by nm -C, without
# its parameter list) matches `symbol`, no loaded library matching `not_loading` (a runtime linked
# in, not loaded), bytes matching `present` and none matching `absent`. `version` finds the
# version string compiled in, where the binary holds one (its group is the version). Measured on
# the release builds: the framework compiles its libraries into namespaces of its own
# (juce::pnglibNamespace::png_read_end), the Windows build links them as C (png_read_end).
COMPONENTS = {
    'JUCE': dict(symbol=r'^juce::', version=rb'JUCE v(\d+\.\d+\.\d+)'),
    # JUCE 7 offers four of its modules (core, events, audio basics and devices) under the ISC licence.
    'JUCE (ISC modules)': dict(symbol=r'^juce::String::', present=rb'JUCE v[1-7]\.'),
    'VST 3 SDK': dict(symbol=r'^Steinberg::', version=rb'\x00VST (\d+\.\d+\.\d+)\x00'),
    'zlib': dict(symbol=r'(^|::)(inflate|deflate)(Init2?_|End|Reset)?$', version=rb' inflate (\d+\.\d+\.\d+) Copyright'),
    'libpng': dict(symbol=r'(^|::)png_[a-z0-9_]+$', version=rb'libpng version (\d+\.\d+\.\d+)'),
    'libjpeg (IJG)': dict(symbol=r'(^|::)jpeg_[A-Za-z0-9_]+$', absent=rb'libjpeg-turbo version',
                          version=rb'\x00(\d+[a-z]?)  \d\d-[A-Z][a-z][a-z]-\d{4}\x00'),
    'libjpeg-turbo': dict(symbol=r'(^|::)jpeg_[A-Za-z0-9_]+$', present=rb'libjpeg-turbo version',
                          version=rb'libjpeg-turbo version (\d+\.\d+\.\d+)'),
    'HarfBuzz': dict(symbol=r'^hb_(shape|buffer_create)$'),
    'SheenBidi': dict(symbol=r'^SB(Paragraph|Algorithm)Create'),
    'expat': dict(symbol=r'(^|::)XML_ParserCreate', version=rb'expat_(\d+\.\d+\.\d+)'),
    'FLAC': dict(symbol=r'(^|::)FLAC__stream_decoder_', version=rb'reference libFLAC (\d+\.\d+\.\d+)'),
    'Ogg Vorbis': dict(symbol=r'(^|::)(vorbis_synthesis|ov_open)', version=rb'Xiph\.Org libVorbis (\d+\.\d+\.\d+)'),
    'Chakra Petch (typeface)': dict(symbol=r'^BinaryData::ChakraPetch\w*_ttf$'),
    'VT323 (typeface)': dict(symbol=r'^BinaryData::VT323\w*_ttf$'),
    'GCC runtime (libstdc++, libgcc)': dict(symbol=r'^(__cxa_throw|std::__throw_bad_alloc)$',
                                            not_loading=r'^(libstdc\+\+[-.]|libgcc_s)',
                                            version=rb'GCC: \(Debian [^)]*\) (\d+\.\d+\.\d+)'),
    'MinGW-w64 runtime (CRT startup, winpthreads)': dict(symbol=r'^(DllMainCRTStartup|pthread_mutex_lock)$',
                                                        not_loading=r'^libwinpthread'),
}

AGPL_START = ('GNU AFFERO GENERAL PUBLIC LICENSE', 'Version 3, 19 November 2007')
GPL_START = ('GNU GENERAL PUBLIC LICENSE', 'Version 3, 29 June 2007')
COMMON_POINTER = re.compile(r'On Debian systems, the complete text of .{0,200}? can be found in\s+'
                            r'"?/usr/share/common-licenses/([\w.+-]+)"?\.', re.S)


class Faults:
    def __init__(self, subject):
        self.subject = subject
        self.lines = []

    def add(self, message):
        self.lines.append(f'check-licences: {self.subject}: {message}')


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True, errors='replace').stdout


def is_pe(path):
    with open(path, 'rb') as f:
        return f.read(2) == b'MZ'


def tool(name, pe):
    return f'x86_64-w64-mingw32-{name}' if pe else name


class Binary:
    """What one binary links: its defined symbols, the libraries it loads, its bytes."""

    def __init__(self, name, path):
        self.name, self.path = name, path
        self.pe = is_pe(path)
        self.symbols = set()
        for line in run([tool('nm', self.pe), '-C', path]).splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1] not in 'UvwN':
                self.symbols.add(parts[2].split('(')[0])
        if self.pe:
            dump = run([tool('objdump', True), '-p', path])
            self.loads = re.findall(r'DLL Name: (\S+)', dump)
        else:
            dump = run(['readelf', '-d', path])
            self.loads = re.findall(r'\(NEEDED\)\s+Shared library: \[([^\]]+)\]', dump)
        with open(path, 'rb') as f:
            self.data = f.read()

    def links(self, component):
        marks = COMPONENTS[component]
        if not any(re.search(marks['symbol'], s) for s in self.symbols):
            return False
        if 'not_loading' in marks and any(re.search(marks['not_loading'], lib, re.I) for lib in self.loads):
            return False
        if 'present' in marks and not re.search(marks['present'], self.data):
            return False
        if 'absent' in marks and re.search(marks['absent'], self.data):
            return False
        return True

    def version(self, component):
        pattern = COMPONENTS[component].get('version')
        if not pattern:
            return None
        found = re.search(pattern, self.data)
        return found.group(1).decode() if found else ''


def build_identity(path):
    """The GNU build ID of an ELF file, or the bytes of its .text section."""
    pe = is_pe(path)
    if not pe:
        found = re.search(r'Build ID: ([0-9a-f]+)', run(['readelf', '-n', path]))
        if found:
            return found.group(1)
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, 'text')
        run([tool('objcopy', pe), '-O', 'binary', '--only-section=.text', path, out])
        with open(out, 'rb') as f:
            return f.read()


# ---------------------------------------------------------------------------------------------
# The package's files.

def unpack(package, scratch):
    """The folder the package's files are in."""
    if os.path.isdir(package):
        return package
    if package.endswith('.deb'):
        run(['dpkg-deb', '-x', package, scratch])
    elif package.endswith('.tar.gz'):
        with tarfile.open(package) as archive:
            try:
                archive.extractall(scratch, filter='data')
            except TypeError:  # a Python without extraction filters
                archive.extractall(scratch)
    elif package.endswith('.zip'):
        with zipfile.ZipFile(package) as archive:
            archive.extractall(scratch)
    else:
        raise SystemExit(f'check-licences: {package}: not a .deb, .tar.gz, .zip or folder')
    return scratch


def find_licences(root):
    if os.path.isfile(os.path.join(root, 'README.txt')):
        return root
    for folder, _, files in sorted(os.walk(root)):
        if os.path.basename(folder) == 'licenses' and 'README.txt' in files:
            return folder
    return None


def packaged_binaries(root):
    """The packaged binary files by their README name (none for a bare folder)."""
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if name.endswith('.so') and os.sep + 'Contents' + os.sep in path:
                found['module'] = path
            elif name.endswith('.vst3') and os.path.isfile(path):
                found['module'] = path
            elif name == 'vorl' and os.path.basename(folder) == 'bin':
                found['vorl'] = path
    return found


# ---------------------------------------------------------------------------------------------
# README.txt

def read_readme(path, faults):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    readme = dict(binaries=[], licence=None, licence_text=None, components={})
    found = re.search(r'^Binaries: (.*)$', text, re.M)
    if found:
        readme['binaries'] = re.findall(r'(\w+) \(', found.group(1))
    found = re.search(r'^Licence of the binaries: (\S+), text in (\S+)$', text, re.M)
    if found:
        readme['licence'], readme['licence_text'] = found.groups()
    else:
        faults.add('README.txt does not say what licence the binaries are under')
    _, _, listing = text.partition('\nBuilt into the binaries:\n')
    if not listing.strip():
        faults.add('README.txt lists no components')
    current = None
    for line in listing.splitlines():
        field = re.match(r'^  (version|licence|texts|binaries): +(.*)$', line)
        if field and current is not None:
            current[field.group(1)] = field.group(2).strip()
        elif line.strip() and not line.startswith(' '):
            current = readme['components'].setdefault(line.strip(), {})
    for name, fields in readme['components'].items():
        for key in ('version', 'licence', 'texts', 'binaries'):
            if not fields.get(key):
                faults.add(f'README.txt gives {name} no {key}')
        fields['texts'] = fields.get('texts', '').split()
        fields['binaries'] = fields.get('binaries', '').split()
    return readme


def normalised(text):
    return ' '.join(text.split())


def starts_with(path, lines):
    if not os.path.isfile(path):
        return False
    with open(path, encoding='utf-8', errors='replace') as f:
        head = [line.strip() for line in f.read(400).splitlines() if line.strip()]
    return head[:len(lines)] == list(lines)


def check_licences(folder, docs, readme, binaries, faults):
    listed = readme['components']
    given = set(binaries)
    named = set(readme['binaries'])
    for name in sorted(named - given):
        faults.add(f'README.txt names the binary {name}, which was not given (--binary {name}=PATH)')
    for name in sorted(given - named):
        faults.add(f'README.txt does not name the binary {name}')

    # Linked, but not listed for that binary; listed, but not linked.
    for binary in binaries.values():
        for component in COMPONENTS:
            linked = binary.links(component)
            entry = listed.get(component)
            if linked and (entry is None or binary.name not in entry['binaries']):
                faults.add(f'{component} is linked into {binary.name} ({binary.path}), but README.txt does not list '
                           f'it for {binary.name}: its licence text is missing')
            if linked and entry is not None:
                version = binary.version(component)
                listed_version = entry.get('version', '').split(' ')[0]
                if version and version != listed_version:
                    faults.add(f'README.txt gives {component} {listed_version}, but {binary.name} holds {version}')
    for component, entry in sorted(listed.items()):
        if component not in COMPONENTS:
            faults.add(f'README.txt lists {component}, which this check does not know how to find in a binary')
            continue
        for name in entry['binaries']:
            if name in binaries and not binaries[name].links(component):
                faults.add(f'README.txt lists {component} for {name}, but it is not linked into {name} '
                           f'({binaries[name].path})')

    # The texts.
    wanted = {}
    for component, entry in listed.items():
        for text in entry['texts']:
            wanted.setdefault(text, []).append(component)
    for text, components in sorted(wanted.items()):
        path = os.path.join(folder, text)
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            faults.add(f'{text}, the licence of {", ".join(components)}, is missing or empty')
    if readme['licence_text'] and not readme['licence_text'].startswith('../'):
        wanted[readme['licence_text']] = ['the binaries']
    for text in sorted(os.listdir(folder)):
        if text != 'README.txt' and text not in wanted:
            stem = re.sub(r'[^a-z0-9]', '', text.split('.')[0].lower())
            owner = [c for c in COMPONENTS if stem and stem in re.sub(r'[^a-z0-9]', '', c.lower())]
            about = f' (the licence of {owner[0]}, which no binary here links)' if owner else ''
            faults.add(f'{text} is in the folder, but no component in README.txt names it{about}')

    # The binaries' licence, from the JUCE version they hold.
    versions = {b.version('JUCE') for b in binaries.values() if b.links('JUCE')}
    versions.discard('')
    if len(versions) != 1:
        faults.add(f'the binaries hold {len(versions)} JUCE versions ({", ".join(sorted(versions)) or "none"})')
        return
    major = int(versions.pop().split('.')[0])
    licence_text = readme['licence_text'] or ''
    path = os.path.join(docs, licence_text[3:]) if licence_text.startswith('../') else os.path.join(folder, licence_text)
    if major >= 8:
        expected, start = 'AGPL-3.0-only', AGPL_START
    else:
        expected, start = 'GPL-3.0-or-later', GPL_START
    if readme['licence'] != expected:
        faults.add(f'README.txt puts the binaries under {readme["licence"]}, but they link JUCE {major}, '
                   f'which makes them {expected}')
    if not starts_with(path, start):
        faults.add(f'{licence_text}, the licence of the binaries, is missing or is not the {expected} text '
                   f'("{start[0]} / {start[1]}")')


# ---------------------------------------------------------------------------------------------
# The Debian copyright file.

def read_paragraphs(path):
    with open(path, encoding='utf-8') as f:
        blocks = re.split(r'\n\s*\n', f.read().strip('\n'))
    paragraphs = []
    for block in blocks:
        fields, name = {}, None
        for line in block.splitlines():
            if line.startswith((' ', '\t')) and name:
                fields[name] += '\n' + line[1:]
            elif ':' in line:
                name, _, value = line.partition(':')
                fields[name.strip()] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def licence_body(value):
    """A License field's text: its continuation lines, with ' .' lines as empty lines."""
    lines = value.split('\n')[1:]
    return '\n'.join('' if line.strip() == '.' else line for line in lines)


def pattern_regex(pattern):
    """A Files pattern as a regular expression: * is any run of characters, slashes included."""
    out = ''
    for char in pattern:
        out += '.*' if char == '*' else '.' if char == '?' else re.escape(char)
    return re.compile(out + r'\Z')


def matches_a_file(tree, pattern):
    """Whether PATTERN matches a file in TREE; only the folder before its first wildcard is searched."""
    literal = re.split(r'[*?]', pattern)[0]
    start = os.path.join(tree, os.path.dirname(literal))
    if literal == pattern:
        return os.path.isfile(os.path.join(tree, pattern))
    regex = pattern_regex(pattern)
    for folder, _, names in os.walk(start):
        for name in names:
            if regex.match(os.path.relpath(os.path.join(folder, name), tree)):
                return True
    return False


def check_copyright(path, readme, roots, repo, texts, faults):
    paragraphs = read_paragraphs(path)
    header = paragraphs[0] if paragraphs else {}
    if not header.get('Format', '').startswith('https://www.debian.org/doc/packaging-manuals/copyright-format/1.0'):
        faults.add('the copyright file has no machine-readable Format header')
    comment = normalised(header.get('Comment', ''))
    files = [p for p in paragraphs[1:] if 'Files' in p]
    standalone = {p['License'].split('\n')[0].strip(): p['License'] for p in paragraphs[1:]
                  if 'License' in p and 'Files' not in p}

    for paragraph in files:
        for field in ('Copyright', 'License'):
            if not paragraph.get(field, '').strip():
                faults.add(f'the Files paragraph "{paragraph["Files"].split()[0]}" has no {field}')
        for pattern in paragraph['Files'].split():
            prefix = pattern.split('/')[0] + '/'
            if prefix in roots:
                if prefix not in comment:
                    faults.add(f'the header Comment does not say what {prefix} stands for (in {pattern})')
                tree, rest = roots[prefix], pattern[len(prefix):]
            else:
                tree, rest = repo, pattern
            if not matches_a_file(tree, rest):
                faults.add(f'the Files pattern {pattern} matches no file in {tree}')
        name = paragraph.get('License', '').split('\n')[0].strip()
        if name and '\n' not in paragraph['License'] and name not in standalone:
            faults.add(f'the licence {name} of {paragraph["Files"].split()[0]} has no text in the copyright file')

    shipped = normalised('\n'.join(texts))
    for name, value in standalone.items():
        body = licence_body(value)
        pointers = COMMON_POINTER.findall(body)
        for common in pointers:
            if not os.path.isfile(f'/usr/share/common-licenses/{common}'):
                faults.add(f'the licence {name} points to /usr/share/common-licenses/{common}, which does not exist')
        rest = normalised(COMMON_POINTER.sub(' ', body))
        if not rest and not pointers:
            faults.add(f'the licence {name} has no text')
        elif rest and rest not in shipped:
            faults.add(f'the text of the licence {name} is in none of the package\'s licence files '
                       f'(it begins "{rest[:60]}")')

    # Components and Files paragraphs, both ways.
    comments = [normalised(p.get('Comment', '')) for p in files if p['Files'].strip() != '*']
    for component, entry in readme['components'].items():
        heading = f'{component} {entry.get("version", "")},'
        if not any(c.startswith(heading) for c in comments):
            faults.add(f'no Files paragraph describes {component} {entry.get("version", "")}')
    for paragraph, text in zip([p for p in files if p['Files'].strip() != '*'], comments):
        if not any(text.startswith(f'{component} ') for component in readme['components']):
            faults.add(f'the Files paragraph {paragraph["Files"].split()[0]} names no component README.txt lists')

    for needed, start in (('AGPL-3.0-only', AGPL_START), ('GPL-3.0-or-later', GPL_START)):
        if readme['licence'] == needed:
            short = 'AGPL-3' if needed.startswith('AGPL') else 'GPL-3+'
            if f'distributed under the {short}' not in comment:
                faults.add(f'the header Comment does not say the binaries are distributed under the {short}')
            if needed.startswith('AGPL') and not normalised(licence_body(standalone.get(short, ''))).startswith(
                    ' '.join(start)):
                faults.add(f'the copyright file holds no full {short} text')


# ---------------------------------------------------------------------------------------------

def pair(text):
    name, sep, value = text.partition('=')
    if not sep or not name or not value:
        raise argparse.ArgumentTypeError(f'expected NAME=VALUE, not {text!r}')
    return name, value


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('package')
    parser.add_argument('--binary', type=pair, action='append', required=True, help='NAME=PATH, unstripped')
    parser.add_argument('--repo', default=os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    parser.add_argument('--root', type=pair, action='append', default=[], help='PREFIX=DIR for Files patterns')
    parser.add_argument('--copyright', help='a Debian copyright file (a .deb brings its own)')
    parser.add_argument('--docs', help='the folder ../LICENSE is in (default: the licence folder\'s parent)')
    options = parser.parse_args(argv)

    faults = Faults(os.path.basename(options.package.rstrip('/')))
    with tempfile.TemporaryDirectory() as scratch:
        root = unpack(options.package, scratch)
        folder = find_licences(root)
        if folder is None:
            print(f'check-licences: {options.package}: holds no licenses/README.txt', file=sys.stderr)
            return 1
        docs = options.docs or os.path.dirname(folder)
        binaries = {name: Binary(name, path) for name, path in options.binary}
        for name, packaged in packaged_binaries(root).items():
            if name not in binaries:
                faults.add(f'the package holds {name} ({os.path.relpath(packaged, root)}), which was not given')
            elif build_identity(packaged) != build_identity(binaries[name].path):
                faults.add(f'the packaged {name} is not a build of {binaries[name].path}')

        readme = read_readme(os.path.join(folder, 'README.txt'), faults)
        check_licences(folder, docs, readme, binaries, faults)

        copyright_file = options.copyright
        if copyright_file is None and options.package.endswith('.deb'):
            copyright_file = os.path.join(root, 'usr/share/doc/vantrel-vorl/copyright')
        if copyright_file:
            texts = []
            for path in [os.path.join(folder, t) for t in os.listdir(folder)] + [os.path.join(docs, 'LICENSE')]:
                if os.path.isfile(path):
                    with open(path, encoding='utf-8', errors='replace') as f:
                        texts.append(f.read())
            roots = {(prefix.rstrip('/') + '/'): os.path.abspath(tree) for prefix, tree in options.root}
            check_copyright(copyright_file, readme, roots, os.path.abspath(options.repo), texts, faults)

    for line in faults.lines:
        print(line, file=sys.stderr)
    if faults.lines:
        return 1
    print(f'check-licences: {faults.subject}: {len(readme["components"])} components in '
          f'{", ".join(sorted(binaries))}, each with its licence text'
          + (', and the copyright file matches the sources' if copyright_file else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
