// Prints what Windows itself answers to the two questions behind the differences between the
// editor drawn by the Windows build and by the Linux build (run it under Wine, or on Windows):
//
// - "vblank": the framework's Windows windows (JUCE 7) paint what they were asked to repaint only
//   when a vertical blank of the window's monitor arrives, which it learns from DXGI: it finds the
//   DXGI output whose monitor is the window's (MonitorFromWindow) and waits on
//   IDXGIOutput::WaitForVBlank. Printed: every adapter and output DXGI lists, each output's
//   monitor and whether it is attached, the window's monitor, and what WaitForVBlank returns.
// - "font FILE.ttf": the framework's GDI text (JUCE 7 built with MinGW-w64) takes a font's height
//   to be GDI's cell height, tmAscent + tmDescent. Printed: the font file's own vertical metrics
//   (hhea, OS/2 typo and win, cap height) and the TEXTMETRIC GDI gives for the font loaded from
//   memory at an em of 1000 pixels.
//
// Usage: vorl_windows_probe vblank | vorl_windows_probe font FILE.ttf

#include <windows.h>
#include <dxgi.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    std::uint16_t u16 (const std::vector<unsigned char>& d, size_t at) { return (std::uint16_t) ((d.at (at) << 8) | d.at (at + 1)); }
    std::int16_t s16 (const std::vector<unsigned char>& d, size_t at) { return (std::int16_t) u16 (d, at); }
    std::uint32_t u32 (const std::vector<unsigned char>& d, size_t at) { return ((std::uint32_t) u16 (d, at) << 16) | u16 (d, at + 2); }

    // The offset of a table in a TrueType file, or 0.
    size_t table (const std::vector<unsigned char>& d, const char* tag)
    {
        const auto count = u16 (d, 4);
        for (size_t i = 0; i < count; ++i)
        {
            const auto entry = 12 + 16 * i;
            if (std::string (d.begin() + (long) entry, d.begin() + (long) entry + 4) == tag)
                return u32 (d, entry + 8);
        }
        return 0;
    }

    int probeFont (const char* path)
    {
        std::ifstream in (path, std::ios::binary);
        std::vector<unsigned char> data ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        if (data.size() < 12)
        {
            std::fprintf (stderr, "vorl_windows_probe: cannot read the font file %s\n", path);
            return 1;
        }

        const auto head = table (data, "head"), hhea = table (data, "hhea"), os2 = table (data, "OS/2"), name = table (data, "name");
        if (head == 0 || hhea == 0 || os2 == 0 || name == 0)
        {
            std::fprintf (stderr, "vorl_windows_probe: %s lacks a head, hhea, OS/2 or name table\n", path);
            return 1;
        }

        std::printf ("file %s\n", path);
        std::printf ("  unitsPerEm %d\n", u16 (data, head + 18));
        std::printf ("  hhea ascender %d descender %d lineGap %d\n", s16 (data, hhea + 4), s16 (data, hhea + 6), s16 (data, hhea + 8));
        std::printf ("  OS/2 typo ascender %d descender %d lineGap %d; win ascent %d descent %d; cap height %d\n", s16 (data, os2 + 68),
                     s16 (data, os2 + 70), s16 (data, os2 + 72), u16 (data, os2 + 74), u16 (data, os2 + 76),
                     u16 (data, os2 + 0) >= 2 ? s16 (data, os2 + 88) : -1);

        // The family name (name ID 1, Windows platform, English), which GDI knows the font by.
        std::wstring family;
        const size_t count = u16 (data, name + 2), strings = name + u16 (data, name + 4);
        for (size_t i = 0; i < count && family.empty(); ++i)
        {
            const auto record = name + 6 + 12 * i;
            if (u16 (data, record) == 3 && u16 (data, record + 6) == 1)
                for (size_t c = 0; c + 1 < u16 (data, record + 8); c += 2)
                    family += (wchar_t) u16 (data, strings + u16 (data, record + 10) + c);
        }

        DWORD installed = 0;
        auto handle = AddFontMemResourceEx (data.data(), (DWORD) data.size(), nullptr, &installed);
        std::printf ("  AddFontMemResourceEx: %s, %lu font(s); family \"%ls\"\n", handle != nullptr ? "loaded" : "failed",
                     (unsigned long) installed, family.c_str());

        auto dc = CreateCompatibleDC (nullptr);
        // A negative height asks for the em size: 1000 pixels, one pixel per font unit here.
        auto font = CreateFontW (-1000, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_OUTLINE_PRECIS, CLIP_DEFAULT_PRECIS,
                                 ANTIALIASED_QUALITY, DEFAULT_PITCH, family.c_str());
        auto previous = SelectObject (dc, font);

        TEXTMETRICW tm {};
        GetTextMetricsW (dc, &tm);
        wchar_t face[LF_FACESIZE] {};
        GetTextFaceW (dc, LF_FACESIZE, face);
        std::printf ("  GDI at an em of 1000 px: face \"%ls\", tmHeight %ld = tmAscent %ld + tmDescent %ld, tmInternalLeading %ld\n", face,
                     tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmInternalLeading);

        const double hheaHeight = s16 (data, hhea + 4) - s16 (data, hhea + 6);
        std::printf ("  a font height of h draws an em of %.4f h with GDI's cell height, %.4f h with hhea's; ratio %.4f\n",
                     1000.0 / (double) tm.tmHeight, 1000.0 / hheaHeight, hheaHeight / (double) tm.tmHeight);

        SelectObject (dc, previous);
        DeleteObject (font);
        DeleteDC (dc);
        if (handle != nullptr)
            RemoveFontMemResourceEx (handle);
        return 0;
    }

    int probeVBlank()
    {
        auto window = CreateWindowExW (0, L"STATIC", L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                       GetModuleHandleW (nullptr), nullptr);
        const auto windowMonitor = MonitorFromWindow (window, MONITOR_DEFAULTTONULL);
        std::printf ("window monitor (MonitorFromWindow): %p\n", (void*) windowMonitor);

        IDXGIFactory* factory = nullptr;
        const auto created = CreateDXGIFactory (__uuidof(IDXGIFactory), (void**) &factory);
        std::printf ("CreateDXGIFactory: 0x%08lx\n", (unsigned long) created);
        if (FAILED (created) || factory == nullptr)
            return 0;

        int matching = 0;
        IDXGIAdapter* adapter = nullptr;
        for (UINT a = 0; factory->EnumAdapters (a, &adapter) != DXGI_ERROR_NOT_FOUND; ++a)
        {
            DXGI_ADAPTER_DESC adapterDesc {};
            adapter->GetDesc (&adapterDesc);
            std::printf ("adapter %u: \"%ls\"\n", a, adapterDesc.Description);

            IDXGIOutput* output = nullptr;
            UINT o = 0;
            for (; adapter->EnumOutputs (o, &output) != DXGI_ERROR_NOT_FOUND; ++o)
            {
                DXGI_OUTPUT_DESC desc {};
                const auto described = output->GetDesc (&desc);
                std::printf ("  output %u: GetDesc 0x%08lx, monitor %p, attached %d\n", o, (unsigned long) described, (void*) desc.Monitor,
                             (int) desc.AttachedToDesktop);

                if (SUCCEEDED (described) && desc.AttachedToDesktop && desc.Monitor == windowMonitor)
                {
                    ++matching;
                    int ok = 0, failed = 0;
                    unsigned long lastFailure = 0;
                    const auto start = GetTickCount();
                    for (int i = 0; i < 30; ++i)
                    {
                        const auto hr = output->WaitForVBlank();
                        if (hr == S_OK)
                            ++ok;
                        else
                        {
                            ++failed;
                            lastFailure = (unsigned long) hr;
                        }
                    }
                    std::printf ("    WaitForVBlank x30: %d S_OK, %d failed (last 0x%08lx), %lu ms\n", ok, failed, lastFailure,
                                 (unsigned long) (GetTickCount() - start));
                }
                output->Release();
            }
            if (o == 0)
                std::printf ("  no outputs\n");
            adapter->Release();
        }
        std::printf ("outputs on the window's monitor: %d\n", matching);

        factory->Release();
        DestroyWindow (window);
        return 0;
    }
}

int main (int argc, char* argv[])
{
    if (argc == 2 && std::string (argv[1]) == "vblank")
        return probeVBlank();

    if (argc == 3 && std::string (argv[1]) == "font")
        return probeFont (argv[2]);

    std::fprintf (stderr, "usage: vorl_windows_probe vblank | vorl_windows_probe font FILE.ttf\n");
    return 2;
}
