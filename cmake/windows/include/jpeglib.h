// libjpeg's header as JUCE 7's MinGW-w64 build of its image code needs it.
//
// The framework includes jpeglib.h inside a namespace of its own and then names
// `jpeglibNamespace::boolean`. libjpeg-turbo's Windows configuration leaves `boolean` to the Windows
// headers (rpcndr.h) when they come first, as they do in the framework, so the namespace has no
// `boolean` of its own; this gives it the Windows one.
#pragma once

#include_next <jpeglib.h>

#if defined(__RPCNDR_H__)
typedef ::boolean boolean;
#endif
