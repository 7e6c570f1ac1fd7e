/*
 * Encodes images into byte vectors in three formats: uncompressed 24-bit BMP, palette BMP (plain
 * or run-length encoded, 8 or 4 bits per pixel) and 24-bit truecolour PNG deflated with zlib.
 * WriteFile then stores such a vector at a path through FileReplacement. Both BMP encoders share
 * Header, which needs the pixel byte count, so the indexed encoder builds its pixel bytes before
 * the header. The little-endian helpers serve BMP fields; the big-endian one serves PNG lengths
 * and CRCs.
 */
#include "tools/skin_gen/image_io.h"

#include <zlib.h>

#include "shared/file_replacement.h"

namespace skin {

namespace {

// Low byte first; Put32 builds on this, so both give the little-endian order BMP fields use.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// High byte first, as PNG chunk lengths, sizes and CRCs are stored.
void Put32BE(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v >> 24));
    b.push_back(std::uint8_t(v >> 16));
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

// File header and BITMAPINFOHEADER; bottom-up rows.
std::vector<std::uint8_t> Header(int w, int h, int bpp, std::uint32_t compression, std::uint32_t paletteCount,
                                                                  std::uint32_t imageSize) {
    std::vector<std::uint8_t> b;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette colour: 16 colours give 54 + 64 = 118.
    std::uint32_t offset = 14 + 40 + 4 * paletteCount;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + imageSize);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, std::uint32_t(w));
    // A positive height marks rows stored bottom-up, which is why every BMP encoder here walks y
    // from the last row to the first.
    Put32(b, std::uint32_t(h));
    Put16(b, 1);
    Put16(b, std::uint32_t(bpp));
    Put32(b, compression);
    Put32(b, imageSize);
    // 2835 pixels per metre, about 72 dpi, horizontally and vertically.
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, paletteCount);
    Put32(b, paletteCount);
    return b;
}

// One row of indices, run-length encoded (RLE8 or RLE4), without the end-of-line mark.
void EncodeRleRow(std::vector<std::uint8_t>& out, const std::uint8_t* row, int w, int bpp) {
    int i = 0;
    while (i < w) {
        int run = 1;
        while (i + run < w && run < 255 && row[i + run] == row[i]) ++run;
        // Two or more equal indices go as a count/value pair. So do the last one or two pixels,
        // since a literal stretch needs at least three. The 255 cap fits the count byte. For RLE4
        // the index fills both nibbles, so the run repeats one colour.
        if (run >= 2 || w - i < 3) {
            out.push_back(std::uint8_t(run));
            out.push_back(bpp == 8 ? row[i] : std::uint8_t((row[i] << 4) | row[i]));
            i += run;
            continue;
        }
        // A literal stretch: until two equal neighbours start a run.
        int n = 1;
        // The literal stretch stops before a pair of equal neighbours, so that pair can start the
        // next run.
        while (i + n < w && n < 255) {
            if (i + n + 1 < w && row[i + n] == row[i + n + 1]) break;
            ++n;
        }
        // A literal of one or two pixels would read as an escape code (0,1 or 0,2), so each pixel
        // goes as a run of one.
        if (n < 3) {
            for (int k = 0; k < n; ++k) {
                out.push_back(1);
                out.push_back(bpp == 8 ? row[i + k] : std::uint8_t((row[i + k] << 4) | row[i + k]));
            }
            i += n;
            continue;
        }
        out.push_back(0);
        out.push_back(std::uint8_t(n));
        std::size_t start = out.size();
        if (bpp == 8) {
            for (int k = 0; k < n; ++k) out.push_back(row[i + k]);
        } else {
            // Two indices per byte, high nibble first; an odd count leaves the last low nibble
            // zero.
            for (int k = 0; k < n; k += 2)
                out.push_back(std::uint8_t((row[i + k] << 4) | (k + 1 < n ? row[i + k + 1] : 0)));
        }
        // Literal data is padded to an even byte count.
        if ((out.size() - start) & 1) out.push_back(0);
        i += n;
    }
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
    return std::uint32_t(crc32(crc, p, uInt(n)));
}

void PngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    Put32BE(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and data but not the length.
    Put32BE(out, Crc(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const Image& img) {
    // Three bytes per pixel, rounded up to a multiple of 4: width 5 gives 15, so a stride of 16.
    int stride = (img.width * 3 + 3) & ~3;
    std::vector<std::uint8_t> b = Header(img.width, img.height, 24, 0, 0, std::uint32_t(stride * img.height));
    for (int y = img.height - 1; y >= 0; --y) {
        std::size_t start = b.size();
        for (int x = 0; x < img.width; ++x) {
            Rgb c = img.Get(x, y);
            // BMP stores blue, green, red.
            b.push_back(std::uint8_t(BlueOf(c)));
            b.push_back(std::uint8_t(GreenOf(c)));
            b.push_back(std::uint8_t(RedOf(c)));
        }
        while (b.size() - start < std::size_t(stride)) b.push_back(0);
    }
    return b;
}

std::vector<std::uint8_t> EncodeBmpIndexed(const IndexedImage& img, int bpp, BmpCompression compression) {
    std::uint32_t count = std::uint32_t(img.palette.size());
    std::vector<std::uint8_t> pixels;
    if (compression == BmpCompression::kRle) {
        for (int y = img.height - 1; y >= 0; --y) {
            EncodeRleRow(pixels, &img.idx[std::size_t(y) * std::size_t(img.width)], img.width, bpp);
            // 0,0 ends a row; after the last row, 0,1 ends the bitmap.
            pixels.push_back(0);
            pixels.push_back(0);
        }
        pixels.push_back(0);
        pixels.push_back(1);
    } else {
        // Row bits rounded up to whole 32-bit words: width 5 at 4 bits is 20 bits, so 4 bytes.
        int stride = ((img.width * bpp + 31) / 32) * 4;
        for (int y = img.height - 1; y >= 0; --y) {
            std::size_t start = pixels.size();
            for (int x = 0; x < img.width; ++x) {
                std::uint8_t v = img.At(x, y);
                if (bpp == 8) {
                    pixels.push_back(v);
                } else if (x % 2 == 0) {
                    pixels.push_back(std::uint8_t(v << 4));
                } else {
                    pixels.back() |= v;
                }
            }
            while (pixels.size() - start < std::size_t(stride)) pixels.push_back(0);
        }
    }
    // 0 is uncompressed, 1 is RLE8, 2 is RLE4.
    std::uint32_t kind = compression == BmpCompression::kNone ? 0 : (bpp == 8 ? 1 : 2);
    std::vector<std::uint8_t> b = Header(img.width, img.height, bpp, kind, count, std::uint32_t(pixels.size()));
    for (Rgb c : img.palette) {
        b.push_back(std::uint8_t(BlueOf(c)));
        b.push_back(std::uint8_t(GreenOf(c)));
        b.push_back(std::uint8_t(RedOf(c)));
        // Palette entries are blue, green, red and a zero byte.
        b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

std::vector<std::uint8_t> EncodePng(const Image& img) {
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(img.height) * (std::size_t(img.width) * 3 + 1));
    for (int y = 0; y < img.height; ++y) {
        // Each PNG row begins with filter type 0 (none), and rows run from the top down.
        raw.push_back(0);
        for (int x = 0; x < img.width; ++x) {
            Rgb c = img.Get(x, y);
            raw.push_back(std::uint8_t(RedOf(c)));
            raw.push_back(std::uint8_t(GreenOf(c)));
            raw.push_back(std::uint8_t(BlueOf(c)));
        }
    }
    // compressBound gives the worst-case size; compress2 then sets zlen to the actual length.
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> z(zlen);
    compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6);
    z.resize(zlen);
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    Put32BE(ihdr, std::uint32_t(img.width));
    Put32BE(ihdr, std::uint32_t(img.height));
    // Bit depth 8, colour type 2 (RGB), then zero for compression, filter and interlace.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", z);
    PngChunk(out, "IEND", {});
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return FileReplacement::WriteWhole(path, bytes.data(), bytes.size(), nullptr);
}

}  // namespace skin
