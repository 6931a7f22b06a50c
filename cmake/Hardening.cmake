# The protections Debian builds every binary it ships with (dpkg-buildflags with
# hardening=+all): a stack protector, the C library's checked string and memory functions
# (fortify), a read-only relocation table (relro) resolved at load (now), and format-string checks.
# On for Linux builds with GCC or clang; the Windows cross build has no use for the ELF ones.
#
# Fortify needs optimisation and would hide faults from a sanitizer, so it is left out of debug
# and sanitizer builds.

if (CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set (vorl_hardening_default ON)
else()
    set (vorl_hardening_default OFF)
endif()
option (VORL_HARDENING "Build with the stack protector, fortify, relro and now (Linux)" ${vorl_hardening_default})

if (VORL_HARDENING)
    add_compile_options (-fstack-protector-strong -Wformat -Werror=format-security)
    if (VORL_SANITIZER STREQUAL "")
        add_compile_options ("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    add_link_options (LINKER:-z,relro LINKER:-z,now)
endif()
