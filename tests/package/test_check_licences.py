#!/usr/bin/env python3
"""check-licences.py on small fixtures: a shared library built here with the marks of a few
components in it, a licence folder and a copyright file that describe it, and one fault at a time.

Run: python3 tests/package/test_check_licences.py (needs g++, nm and readelf)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'check-licences.py')
AGPL = os.path.join(HERE, '..', '..', 'packaging', 'licenses', 'AGPL-3.0.txt')

# What the fixture module links, as its licences' README.txt lists it.
SOURCE = r'''
#include <stdexcept>
namespace juce { int answer() { return 42; } }
namespace BinaryData { extern const char ChakraPetchRegular_ttf[]; const char ChakraPetchRegular_ttf[] = "ttf"; }
extern "C" {
int png_create_read_struct() { return 1; }
int inflate() { return 2; }
int XML_ParserCreate() { return 3; }
}
__attribute__ ((used)) static const char* versions[] = { "JUCE v8.0.12", " inflate 1.3.1 Copyright 1995-2024 Mark Adler ",
                                                         "libpng version 1.6.37", "expat_2.5.0" };
int fail (int x) { if (x) throw std::runtime_error ("x"); return versions[0][0]; }
'''

COMPONENTS = {
    'JUCE': ('8.0.12', 'AGPL-3.0-only', 'JUCE.txt AGPL-3.0.txt'),
    'zlib': ('1.3.1', 'Zlib', 'zlib.txt'),
    'libpng': ('1.6.37', 'libpng-2.0', 'libpng.txt'),
    'expat': ('2.5.0 (Debian 2.5.0-1+deb12u2)', 'MIT', 'expat.txt'),
    'Chakra Petch (typeface)': ('1.000', 'OFL-1.1', 'fonts-ChakraPetch-OFL.txt'),
}
TEXTS = {
    'JUCE.txt': 'The JUCE Framework modules are dual-licensed under the AGPLv3 and a commercial licence.\n',
    'zlib.txt': "This software is provided 'as-is', without any express or implied warranty.\n",
    'libpng.txt': 'PNG Reference Library License version 2\n',
    'expat.txt': 'Permission is hereby granted, free of charge, to any person obtaining a copy.\n',
    'fonts-ChakraPetch-OFL.txt': 'SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n',
}
GPL_HEAD = 'GNU GENERAL PUBLIC LICENSE\nVersion 3, 29 June 2007\n\nThis program is free software.\n'


def readme(components, licence='AGPL-3.0-only, text in AGPL-3.0.txt'):
    text = ('Vantrel Vorl 0.1.0: the licences of the binaries this folder comes with\n\n'
            'Binaries: module (the VST 3 module, Vantrel Vorl.vst3)\n'
            f'Licence of the binaries: {licence}\n\nBuilt into the binaries:\n')
    for name, (version, spdx, texts) in components.items():
        text += f'\n{name}\n  version:   {version}\n  licence:   {spdx}\n  texts:     {texts}\n  binaries:  module\n'
    return text


def copyright_file(juce_pattern='JUCE-8.0.12/modules/juce_core/*juce_*', comment_root='JUCE-8.0.12/',
                   libpng_licence_text=' PNG Reference Library License version 2', drop=None):
    paragraphs = {
        'JUCE': f'Files: {juce_pattern}\nCopyright: Raw Material Software Limited\nLicense: AGPL-3\n'
                'Comment: JUCE 8.0.12, in the module.',
        'zlib': 'Files: JUCE-8.0.12/modules/juce_core/zip/zlib/*\nCopyright: Jean-loup Gailly and Mark Adler\n'
                'License: Zlib\nComment: zlib 1.3.1, in the module.',
        'libpng': 'Files: JUCE-8.0.12/modules/juce_graphics/image_formats/pnglib/*\nCopyright: The PNG Authors\n'
                  'License: libpng-2.0\nComment: libpng 1.6.37, in the module.',
        'expat': 'Files: expat/lib/*\nCopyright: Expat maintainers\nLicense: Expat\n'
                 'Comment: expat 2.5.0 (Debian 2.5.0-1+deb12u2), in the module.',
        'font': 'Files: resources/fonts/ChakraPetch-*.ttf\nCopyright: The Chakra Petch Project Authors\n'
                'License: OFL-1.1\nComment: Chakra Petch (typeface) 1.000, in the module.',
    }
    if drop:
        del paragraphs[drop]
    with open(AGPL, encoding='utf-8') as f:
        agpl = '\n'.join(' ' + line if line else ' .' for line in f.read().strip().split('\n'))
    return ('Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
            f'Comment: The binaries are distributed under the AGPL-3. Paths starting {comment_root} are in\n'
            ' the JUCE release archive, unpacked, and those starting expat/ in expat\'s source.\n\n'
            'Files: *\nCopyright: 2026 Vantrel\nLicense: GPL-3+\n\n'
            + '\n\n'.join(paragraphs.values()) + '\n\n'
            'License: GPL-3+\n This program is free software.\n .\n On Debian systems, the complete text of the GNU\n'
            ' General Public License version 3 can be found in "/usr/share/common-licenses/GPL-3".\n\n'
            f'License: AGPL-3\n{agpl}\n\n'
            "License: Zlib\n This software is provided 'as-is', without any express or implied warranty.\n\n"
            f'License: libpng-2.0\n{libpng_licence_text}\n\n'
            'License: Expat\n Permission is hereby granted, free of charge, to any person obtaining a copy.\n\n'
            'License: OFL-1.1\n SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n')


class CheckLicences(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix='check-licences-')
        cls.module = os.path.join(cls.scratch, 'module.so')
        cls.static_module = os.path.join(cls.scratch, 'static-module.so')
        source = os.path.join(cls.scratch, 'module.cpp')
        with open(source, 'w') as f:
            f.write(SOURCE)
        subprocess.run(['g++', '-shared', '-fPIC', '-o', cls.module, source], check=True)
        subprocess.run(['g++', '-shared', '-fPIC', '-static-libstdc++', '-static-libgcc', '-o', cls.static_module,
                        source], check=True)
        # The trees the copyright file's patterns name.
        cls.repo = os.path.join(cls.scratch, 'repo')
        cls.juce = os.path.join(cls.scratch, 'JUCE-8.0.12')
        cls.expat = os.path.join(cls.scratch, 'expat')
        for path in ('repo/resources/fonts/ChakraPetch-Regular.ttf', 'repo/LICENSE',
                     'JUCE-8.0.12/modules/juce_core/text/juce_String.cpp', 'JUCE-8.0.12/modules/juce_core/zip/zlib/inflate.c',
                     'JUCE-8.0.12/modules/juce_graphics/image_formats/pnglib/png.c', 'expat/lib/xmlparse.c'):
            os.makedirs(os.path.dirname(os.path.join(cls.scratch, path)), exist_ok=True)
            with open(os.path.join(cls.scratch, path), 'w') as f:
                f.write(GPL_HEAD if path.endswith('LICENSE') else 'x\n')

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def folder(self, components=None, licence='AGPL-3.0-only, text in AGPL-3.0.txt', remove=(), add=()):
        folder = tempfile.mkdtemp(dir=self.scratch)
        with open(os.path.join(folder, 'README.txt'), 'w') as f:
            f.write(readme(COMPONENTS if components is None else components, licence))
        for name, text in TEXTS.items():
            if name not in remove:
                with open(os.path.join(folder, name), 'w') as f:
                    f.write(text)
        if 'AGPL-3.0.txt' not in remove:
            shutil.copy(AGPL, os.path.join(folder, 'AGPL-3.0.txt'))
        for name in add:
            with open(os.path.join(folder, name), 'w') as f:
                f.write('Redistribution and use in source and binary forms\n')
        return folder

    def check(self, folder, module=None, copyright_text=None):
        args = [sys.executable, CHECK, folder, '--binary', f'module={module or self.module}', '--docs', self.repo,
                '--repo', self.repo, '--root', f'JUCE-8.0.12={self.juce}', '--root', f'expat={self.expat}']
        if copyright_text is not None:
            path = os.path.join(folder, '..', os.path.basename(folder) + '.copyright')
            with open(path, 'w') as f:
                f.write(copyright_text)
            args += ['--copyright', path]
        result = subprocess.run(args, capture_output=True, text=True)
        return result.returncode, result.stderr

    def test_a_folder_that_matches_the_binary_passes(self):
        status, errors = self.check(self.folder(), copyright_text=copyright_file())
        self.assertEqual((status, errors), (0, ''))

    def test_each_fault_fails_with_its_own_line(self):
        without_expat = {k: v for k, v in COMPONENTS.items() if k != 'expat'}
        with_flac = dict(COMPONENTS, FLAC=('1.4.3', 'BSD-3-Clause', 'FLAC.txt'))
        other_libpng = dict(COMPONENTS, libpng=('1.6.39', 'libpng-2.0', 'libpng.txt'))
        cases = [
            ('a text removed', dict(remove=['libpng.txt']), 'libpng.txt, the licence of libpng, is missing'),
            ('a text no component names', dict(add=['FLAC.txt']), 'FLAC.txt is in the folder, but no component'),
            ('a linked component not listed', dict(components=without_expat, remove=['expat.txt']),
             'expat is linked into module'),
            ('a listed component not linked', dict(components=with_flac, add=['FLAC.txt']),
             'README.txt lists FLAC for module, but it is not linked'),
            ('another version than the binary holds', dict(components=other_libpng),
             'README.txt gives libpng 1.6.39, but module holds 1.6.37'),
            ('JUCE 8 binaries said to be GPL', dict(licence='GPL-3.0-or-later, text in ../LICENSE'),
             'puts the binaries under GPL-3.0-or-later, but they link JUCE 8'),
            ('the AGPL text missing', dict(remove=['AGPL-3.0.txt']), 'AGPL-3.0.txt, the licence of the binaries, is missing'),
        ]
        for title, fault, expected in cases:
            with self.subTest(title):
                status, errors = self.check(self.folder(**fault))
                self.assertEqual(status, 1)
                self.assertIn(expected, errors)

    def test_a_runtime_linked_in_needs_its_licence(self):
        # The same source with the C++ runtime linked in: now the GCC runtime's licence is missing.
        status, errors = self.check(self.folder(), module=self.static_module)
        self.assertEqual(status, 1)
        self.assertIn('GCC runtime (libstdc++, libgcc) is linked into module', errors)

    def test_copyright_file_faults(self):
        cases = [
            ('a pattern that matches nothing', dict(juce_pattern='JUCE-8.0.12/modules/juce_gui_basics/*juce_*'),
             'the Files pattern JUCE-8.0.12/modules/juce_gui_basics/*juce_* matches no file'),
            ('a prefix the header does not explain', dict(comment_root='the archive'),
             'the header Comment does not say what JUCE-8.0.12/ stands for'),
            ('a licence without its text', dict(libpng_licence_text=' See the full text named above.'),
             'the text of the licence libpng-2.0 is in none of the package\'s licence files'),
            ('a component without a Files paragraph', dict(drop='expat'),
             'no Files paragraph describes expat 2.5.0 (Debian 2.5.0-1+deb12u2)'),
        ]
        for title, fault, expected in cases:
            with self.subTest(title):
                status, errors = self.check(self.folder(), copyright_text=copyright_file(**fault))
                self.assertEqual(status, 1)
                self.assertIn(expected, errors)


if __name__ == '__main__':
    unittest.main()
