// The desktop on Windows: GDI for the screen's pixels and the desktop scale.

#include "Desktop.h"

#include <windows.h>

namespace vorl
{
    struct Desktop::Connection
    {
        // Obtained by open() with GetDC and given back by the destructor with ReleaseDC; null
        // means there is nothing to give back.
        HDC screen = nullptr;
    };

    Desktop::Desktop() : connection (std::make_unique<Connection>()) {}

    Desktop::~Desktop()
    {
        if (connection->screen != nullptr)
            ReleaseDC (nullptr, connection->screen);
    }

    std::unique_ptr<Desktop> Desktop::open (juce::String& error)
    {
        auto* screen = GetDC (nullptr);

        if (screen == nullptr)
        {
            error = "cannot reach the screen (no desktop in this session)";
            return nullptr;
        }

        std::unique_ptr<Desktop> desktop (new Desktop());
        desktop->connection->screen = screen;
        return desktop;
    }

    juce::Image Desktop::grab (juce::Rectangle<int> area) const
    {
        // GDI batches a thread's drawing calls, so those still queued are carried out before the
        // screen is read.
        GdiFlush();

        // An empty area is widened to one pixel, because a bitmap cannot have a zero width or
        // height.
        const int width = juce::jmax (1, area.getWidth()), height = juce::jmax (1, area.getHeight());
        auto* memory = CreateCompatibleDC (connection->screen);

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // rows top to bottom
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel the rows need no padding, which is what lets the copy loop index with
        // y * width + x: at width 3, pixel (1, 2) is element 7.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        void* bits = nullptr;
        auto* bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // A failure part of the way frees whichever handle was made and returns a null image.
        if (memory == nullptr || bitmap == nullptr || bits == nullptr)
        {
            if (bitmap != nullptr)
                DeleteObject (bitmap);
            if (memory != nullptr)
                DeleteDC (memory);
            return {};
        }

        // The former bitmap is kept and selected back at the end, since a bitmap cannot be deleted
        // while a device context holds it.
        auto* previous = SelectObject (memory, bitmap);
        const auto copied = BitBlt (memory, 0, 0, width, height, connection->screen, area.getX(), area.getY(), SRCCOPY);
        // The copy may still be queued; it has to be finished before the bitmap's memory is read
        // directly.
        GdiFlush();

        juce::Image result;
        if (copied)
        {
            result = juce::Image (juce::Image::RGB, width, height, true);
            const auto* pixels = static_cast<const juce::uint32*> (bits);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto pixel = pixels[(size_t) y * (size_t) width + (size_t) x];
                    // A pixel is 0x00RRGGBB, so 0x00336699 gives red 0x33, green 0x66 and blue
                    // 0x99.
                    result.setPixelAt (x, y, juce::Colour ((juce::uint8) (pixel >> 16), (juce::uint8) (pixel >> 8), (juce::uint8) pixel));
                }
        }

        SelectObject (memory, previous);
        DeleteObject (bitmap);
        DeleteDC (memory);
        return result;
    }

    double Desktop::scale() const
    {
        // The desktop's logical resolution (96 at 100 %, 144 at 150 %), as the display settings
        // give it.
        const auto dpi = GetDeviceCaps (connection->screen, LOGPIXELSX);
        // 144 gives 1.5; a reading outside 48 to 480 counts as no usable answer and gives 1.
        return dpi >= 48 && dpi <= 480 ? dpi / 96.0 : 1.0;
    }

    // Windows delivers a window's messages without help.
    void Desktop::wake (const juce::Component&) const {}
}
