#!/usr/bin/env python3
"""Writes a VST 3 preset file (.vstpreset) holding a Vantrel Vorl state with the given values.

Usage: vstpreset.py OUT.vstpreset CLASS_ID ID=VALUE...

CLASS_ID is the component's class ID, 32 hex digits; each ID=VALUE is a parameter's ID and its
plain value (damping=45). The file is the preset container hosts read: 'VST3', version 1, the class
ID in ASCII, the offset of the chunk list; the component's state ('Comp', the bytes its getState
writes: the parameter tree in the framework's "VC2!" envelope); the list ('List', a count, and per
chunk its ID, offset and size). Parameters not given are left out, which the plug-in reads as
"keep the current value" (docs/saved-state.md).
"""
import re
import struct
import sys
from xml.sax.saxutils import quoteattr


def component_state(values):
    params = ''.join(f'<PARAM id={quoteattr(k)} value={quoteattr(v)}/>' for k, v in values)
    text = f'<PARAMETERS>{params}</PARAMETERS>'.encode()
    return b'VC2!' + struct.pack('<I', len(text) + 1) + text + b'\0'


def preset(class_id, state):
    header_size = 4 + 4 + 32 + 8
    chunk_list = b'List' + struct.pack('<i', 1) + b'Comp' + struct.pack('<qq', header_size, len(state))
    return b'VST3' + struct.pack('<i', 1) + class_id.encode('ascii') + struct.pack('<q', header_size + len(state)) \
        + state + chunk_list


def main(argv):
    if len(argv) < 4 or not re.fullmatch(r'[0-9A-Fa-f]{32}', argv[2]):
        sys.exit(__doc__.split('\n\n')[1])
    values = []
    for pair in argv[3:]:
        key, sep, value = pair.partition('=')
        if not sep or not key:
            sys.exit(f'vstpreset: {pair!r} is not ID=VALUE')
        values.append((key, value))
    with open(argv[1], 'wb') as f:
        f.write(preset(argv[2].upper(), component_state(values)))


if __name__ == '__main__':
    main(sys.argv)
