/* Holds a file open the way a program that has it open for itself does, for the installer's tests:
   opened with no sharing (share mode 0), so no other program can open, overwrite or delete it.
   Usage: hold-module FILE RELEASE
   Prints "holding FILE" once it holds the file, then holds it until the file RELEASE exists (or it
   is killed) and exits 0; exits 1, with one line saying why, when it cannot open FILE. */

#include <stdio.h>
#include <windows.h>

int wmain (int argc, wchar_t** argv)
{
    if (argc != 3)
    {
        fprintf (stderr, "usage: hold-module FILE RELEASE\n");
        return 2;
    }

    HANDLE file = CreateFileW (argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
    {
        fprintf (stderr, "hold-module: cannot open %ls (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    printf ("holding %ls\n", argv[1]);
    fflush (stdout);

    while (GetFileAttributesW (argv[2]) == INVALID_FILE_ATTRIBUTES)
        Sleep (50);

    CloseHandle (file);
    printf ("released %ls\n", argv[1]);
    return 0;
}
