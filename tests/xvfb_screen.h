// What the virtual display shows, read from the XWD file that Xvfb keeps of
// its frame buffer (its -fbdir, named by MC_XVFB_FBDIR; see
// scripts/xvfb-test.sh): the pixels as the X server holds them, whatever
// process drew them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

// The virtual display's picture, or a region of it, read from the XWD file
// Xvfb keeps of its frame buffer; empty without one.
struct ScreenShot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

// The w x h region at (x0, y0) of the virtual display's picture (w or h
// below 0: up to the picture's edge), reading only its rows of the file, so
// that a test can take pictures of a small region quickly one after another.
// Empty without a frame buffer or where the region leaves the picture.
inline ScreenShot ReadScreenRegion(int x0, int y0, int w, int h) {
    ScreenShot shot;
    const char* dir = std::getenv("MC_XVFB_FBDIR");
    if (dir == nullptr || x0 < 0 || y0 < 0) return shot;
    std::ifstream in(std::filesystem::path(dir) / "Xvfb_screen0", std::ios::binary);
    unsigned char header[100];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return shot;
    auto word = [&](size_t i) {  // the header's fields are big-endian
        const unsigned char* b = header + i * 4;
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    const uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
    const uint32_t bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    if (bitsPerPixel != 32) return shot;
    if (w < 0) w = int(width) - x0;
    if (h < 0) h = int(height) - y0;
    if (w <= 0 || h <= 0 || size_t(x0) + size_t(w) > width || size_t(y0) + size_t(h) > height) return shot;
    // The region's rows in one read where they lie one after another (the
    // whole width), else a read each; then converted in one pass: a full
    // picture is millions of pixels, read many times by a test that waits
    // for the display to settle.
    const size_t rowBytes = size_t(w) * 4;
    std::vector<uint32_t> rgb(size_t(w) * size_t(h));
    auto* bytes = reinterpret_cast<char*>(rgb.data());
    if (size_t(w) == width && bytesPerLine == width * 4) {
        in.seekg(std::streamoff(pixels + size_t(y0) * bytesPerLine));
        if (!in.read(bytes, std::streamsize(rowBytes * size_t(h)))) return shot;
    } else {
        for (int y = 0; y < h; ++y) {
            in.seekg(std::streamoff(pixels + size_t(y0 + y) * bytesPerLine + size_t(x0) * 4));
            if (!in.read(bytes + size_t(y) * rowBytes, std::streamsize(rowBytes))) return shot;
        }
    }
    // Each pixel's four bytes in the file's order: blue, green, red, unused
    // (least significant first), or the reverse.
    const bool lowFirst = byteOrder == 0;
    uint32_t* px = rgb.data();
    const size_t count = rgb.size();
    if (lowFirst == (std::endian::native == std::endian::little)) {
        for (size_t i = 0; i < count; ++i) px[i] &= 0xffffffu;
    } else {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = px[i];
            px[i] = (v >> 24) | (v >> 8 & 0xff00u) | (v << 8 & 0xff0000u);
        }
    }
    shot.width = w;
    shot.height = h;
    shot.rgb = std::move(rgb);
    return shot;
}

// The whole picture.
inline ScreenShot ReadScreen() { return ReadScreenRegion(0, 0, -1, -1); }

// How many pixels of the w x h region at (x0, y0) differ between two pictures.
inline int ChangedPixels(const ScreenShot& a, const ScreenShot& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}
