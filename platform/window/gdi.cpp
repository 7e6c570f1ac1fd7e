/*
 * Software bitmaps and the drawing contexts that paint into them. A CBitmap holds exactly one
 * pixel kind at a time: 32-bit device pixels stored as 0xRRGGBB, 8-bit indexed DIB rows with their
 * own colour table, or 1-bit monochrome rows. Every creation call goes through DeleteObject first,
 * so no data from the previous kind survives. A CDC draws into its target: the selected bitmap for
 * a memory context, or else its window's draw surface. For window contexts, each drawing call
 * widens one touched rectangle, which FlushTouched hands to the window once and then clears.
 */
#include "platform/window/gdi.h"

#include <algorithm>
#include <cstdlib>

#include "platform/window/resources.h"

namespace {

// Packs the quad's red, green and blue into 0xRRGGBB, the form device pixels and palettes use; the
// reserved byte is dropped.
uint32_t QuadToRgb(const RGBQUAD& q) {
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}
// For example, RGB(0x12,0x34,0x56) becomes 0x123456; RgbToColorRef below is its inverse.
uint32_t ColorRefToRgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
COLORREF RgbToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Nearest colour of a table (squared distance), for colour pixels copied into
// an indexed surface.
uint8_t NearestIndex(const std::vector<uint32_t>& palette, uint32_t rgb) {
    int best = 0;
    // A distance of -1 means no candidate yet; because the comparison is strict, a tie keeps the
    // lower index, and an empty table yields index 0.
    long bestDist = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        long dr = long((palette[i] >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        long dg = long((palette[i] >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        long db = long(palette[i] & 0xFF) - long(rgb & 0xFF);
        // The largest possible sum is 3*255*255 = 195075, which a long holds.
        long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = int(i);
        }
    }
    return uint8_t(best);
}

// How many of the coming monochrome creations are to fail; only the five-argument CreateBitmap
// consults it.
int g_failBitmapCreations = 0;

// Each call that reports a failure uses up one of the counted failures.
bool CreationFails() {
    if (g_failBitmapCreations <= 0) return false;
    --g_failBitmapCreations;
    return true;
}

// A 1x1 black device bitmap, shared and built on first use, which every memory context starts with
// selected.
CBitmap& StockBitmap() {
    static CBitmap stock;
    if (stock.IsNull()) stock.AssignDevicePixels(1, 1, {0});
    return stock;
}

}  // namespace

// A count of zero or less disables the forced failures.
void FailNextMonochromeBitmaps(int count) { g_failBitmapCreations = count; }

// Non-positive sizes return false and leave the bitmap as it was; otherwise its content is
// replaced by black device pixels.
bool CBitmap::CreateBitmap(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    AssignDevicePixels(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0));
    return true;
}

bool CBitmap::CreateBitmap(int w, int h, UINT planes, UINT bitsPerPixel, const void* bits) {
    // CreationFails is tested last, so a wrong size or format does not use up a planned failure.
    if (w <= 0 || h <= 0 || planes != 1 || bitsPerPixel != 1 || CreationFails()) return false;
    DeleteObject();
    kind_ = Kind::Mono;
    width_ = w;
    height_ = h;
    // Rows are padded to whole 16-bit words: w=20 gives (35/16)*2 = 4 bytes per row.
    stride_ = ((w + 15) / 16) * 2;
    mono_.assign(size_t(stride_) * size_t(h), 0);
    // The bits are read for the full padded size, stride times height, so the caller's buffer must
    // use the same row layout.
    if (bits) SetBitmapBits(DWORD(mono_.size()), bits);
    return true;
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
    if (kind_ != Kind::Mono || !bits) return 0;
    // Copies at most the bitmap's byte size and returns how many bytes were copied; a non-mono
    // bitmap or null bits give 0.
    const size_t n = std::min<size_t>(count, mono_.size());
    std::copy_n(static_cast<const uint8_t*>(bits), n, mono_.begin());
    return DWORD(n);
}

bool CBitmap::GetMonoBit(int x, int y) const {
    if (kind_ != Kind::Mono || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    // The most significant bit is the leftmost pixel: x=10 reads byte 1 with mask 0x80>>2 = 0x20.
    return (mono_[size_t(y) * size_t(stride_) + size_t(x / 8)] & (0x80u >> (x % 8))) != 0;
}

void CBitmap::AssignDevicePixels(int w, int h, std::vector<uint32_t> pixels) {
    DeleteObject();
    kind_ = Kind::Device;
    width_ = w;
    height_ = h;
    stride_ = w * 4;
    device_ = std::move(pixels);
    // Pads a short pixel list with black, or cuts a long one, so the data always matches w*h.
    device_.resize(size_t(w) * size_t(h), 0);
}

bool CBitmap::LoadBitmap(UINT resourceId) {
    const BitmapResource* res = FindBitmapResource(resourceId);
    // A missing resource, or one without a render function, fails and leaves the bitmap unchanged.
    if (!res || !res->render) return false;
    AssignDevicePixels(res->width, res->height, res->render());
    return true;
}

bool CBitmap::CreateDIBSection(const BITMAPINFO& info, UINT /*usage*/, uint8_t** bits) {
    // Cleared first so that the caller sees null on any failure.
    if (bits) *bits = nullptr;
    const BITMAPINFOHEADER& h = info.bmiHeader;
    // Only 8-bit uncompressed images are taken; a negative height marks top-down rows.
    if (h.biBitCount != 8 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0) return false;
    DeleteObject();
    kind_ = Kind::Dib8;
    width_ = h.biWidth;
    height_ = std::abs(h.biHeight);
    topDown_ = h.biHeight < 0;
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
    stride_ = (width_ + 3) & ~3;
    dibHeader_ = h;
    dib_.assign(size_t(stride_) * size_t(height_), 0);
    // A biClrUsed of 0 means the full 256 colours, and larger values are capped at 256;
    // info.bmiColors must hold that many entries.
    uint32_t colours = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, 256) : 256;
    palette_.resize(colours);
    for (uint32_t i = 0; i < colours; ++i) palette_[i] = QuadToRgb(info.bmiColors[i]);
    // Points into dib_, so the pointer is valid only until the next DeleteObject or re-creation.
    if (bits) *bits = dib_.data();
    return true;
}

void CBitmap::DeleteObject() {
    kind_ = Kind::None;
    width_ = height_ = stride_ = 0;
    device_.clear();
    dib_.clear();
    mono_.clear();
    palette_.clear();
    dibHeader_ = {};
}

size_t CBitmap::DibOffset(int x, int y) const {
    // Bottom-up rows store y=0 last: with a height of 4, y=0 maps to row 3.
    int row = topDown_ ? y : height_ - 1 - y;
    return size_t(row) * size_t(stride_) + size_t(x);
}

uint32_t CBitmap::GetPixelRgb(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Device pixels are indexed by width_ in pixels, not by stride_, which counts bytes.
    if (kind_ == Kind::Device) return device_[size_t(y) * size_t(width_) + size_t(x)];
    if (kind_ == Kind::Dib8) {
        uint8_t i = dib_[DibOffset(x, y)];
        // An index beyond the colour table reads as black.
        return i < palette_.size() ? palette_[i] : 0;
    }
    if (kind_ == Kind::Mono) return GetMonoBit(x, y) ? 0xFFFFFF : 0;
    return 0;
}

void CBitmap::SetPixelRgb(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The top byte is masked off so that stored device pixels stay 0xRRGGBB.
    if (kind_ == Kind::Device) device_[size_t(y) * size_t(width_) + size_t(x)] = rgb & 0xFFFFFF;
    else if (kind_ == Kind::Dib8) dib_[DibOffset(x, y)] = NearestIndex(palette_, rgb);
    else if (kind_ == Kind::Mono) {
        uint8_t& byte = mono_[size_t(y) * size_t(stride_) + size_t(x / 8)];
        const uint8_t bit = uint8_t(0x80u >> (x % 8));
        // Nearer to white than to black: set.
        const unsigned sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
        // 384 is about half of the largest sum, 765: 0x808080 sums to 384 and is set, while
        // 0x7F7F7F sums to 381 and is cleared.
        byte = sum >= 384 ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
    }
}

uint8_t CBitmap::GetIndex(int x, int y) const {
    // Returns 0 for a non-indexed bitmap or an outside point, which cannot be told apart from a
    // real index 0.
    if (kind_ != Kind::Dib8 || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return dib_[DibOffset(x, y)];
}

CDC::~CDC() = default;

// The given context is ignored; with no window, Touched records nothing for this context.
bool CDC::CreateCompatibleDC(CDC* /*pDC*/) {
    memory_ = true;
    window_ = nullptr;
    selected_ = &StockBitmap();
    return true;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // A null bitmap or a non-memory context returns null and keeps the current selection.
    if (!memory_ || !bitmap) return nullptr;
    CBitmap* old = selected_;
    selected_ = bitmap;
    return old;
}

int CDC::GetDeviceCaps(int index) const {
    // Reports a 32-bit, non-palette device whatever the target actually is.
    if (index == NUMCOLORS) return -1;
    if (index == BITSPIXEL) return 32;
    return 0;
}

CBitmap* CDC::Target() const {
    if (memory_) return selected_;
    // A window context draws into its window's DrawSurface, which may be null.
    return window_ ? window_->DrawSurface() : nullptr;
}

// Grows the bounding box of everything drawn since the last flush; empty rectangles are ignored.
void CDC::Touched(const CRect& r) {
    if (!window_ || r.IsRectEmpty()) return;
    if (touched_.IsRectEmpty()) {
        touched_ = r;
    } else {
        touched_.left = std::min(touched_.left, r.left);
        touched_.top = std::min(touched_.top, r.top);
        touched_.right = std::max(touched_.right, r.right);
        touched_.bottom = std::max(touched_.bottom, r.bottom);
    }
}

void CDC::FlushTouched() {
    if (window_ && !touched_.IsRectEmpty()) window_->SurfaceChanged(touched_);
    touched_ = {};
}

bool CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    CBitmap* dst = Target();
    CBitmap* from = src ? src->Target() : nullptr;
    // Only SRCCOPY is supported; a copy that clips down to nothing still returns true.
    if (rop != SRCCOPY || !dst || !from || dst->IsNull() || from->IsNull()) return false;
    // Clip against both bitmaps.
    if (x < 0) { w += x; sx -= x; x = 0; }
    if (y < 0) { h += y; sy -= y; y = 0; }
    if (sx < 0) { w += sx; x -= sx; sx = 0; }
    if (sy < 0) { h += sy; y -= sy; sy = 0; }
    // Then the width and height are cut at the right and bottom edges of both bitmaps.
    w = std::min({w, dst->Width() - x, from->Width() - sx});
    h = std::min({h, dst->Height() - y, from->Height() - sy});
    if (w <= 0 || h <= 0) return true;

    // Only the rows whose pixels the copy changed are reported to a window:
    // copying what a picture already shows presents nothing again.
    int firstChanged = h, lastChanged = -1;
    // Row numbers are relative to y; starting from h and -1 means that a copy changing nothing
    // reports no rectangle.
    auto changedRow = [&](int r) {
        firstChanged = std::min(firstChanged, r);
        lastChanged = std::max(lastChanged, r);
    };
    auto allRowsChanged = [&] {
        firstChanged = 0;
        lastChanged = h - 1;
    };
    const CBitmap::Kind dstKind = dst->GetKind(), fromKind = from->GetKind();
    uint32_t* d = dst->DevicePixels();
    const size_t dstW = size_t(dst->Width());
    // In this branch, mono sources are painted into colour destinations using the context's
    // colours.
    if (fromKind == CBitmap::Kind::Mono && dstKind != CBitmap::Kind::Mono) {
        // Set bits take this context's background colour, clear bits its text colour.
        const uint32_t set = ColorRefToRgb(background_), clear = ColorRefToRgb(text_);
        // When the destination exposes device pixels they are written directly; otherwise each
        // pixel goes through SetPixelRgb, for example to the nearest palette index.
        if (d) {
            for (int r = 0; r < h; ++r) {
                uint32_t* row = d + size_t(y + r) * dstW + size_t(x);
                bool changed = false;
                for (int c = 0; c < w; ++c) {
                    const uint32_t v = from->GetMonoBit(sx + c, sy + r) ? set : clear;
                    if (row[c] != v) {
                        row[c] = v;
                        changed = true;
                    }
                }
                if (changed) changedRow(r);
            }
        } else {
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) dst->SetPixelRgb(x + c, y + r, from->GetMonoBit(sx + c, sy + r) ? set : clear);
            allRowsChanged();
        }
    } else if (dstKind == CBitmap::Kind::Device && fromKind == CBitmap::Kind::Device) {
        const uint32_t* s = from->DevicePixels();
        const size_t fromW = size_t(from->Width());
        // A copy within one bitmap may overlap, so all source rows are read before any is written.
        if (dst == from) {
            // Overlapping copy within one bitmap: go through a copy of the rows.
            std::vector<uint32_t> tmp(size_t(w) * size_t(h));
            for (int r = 0; r < h; ++r)
                std::copy_n(s + size_t(sy + r) * fromW + size_t(sx), w, tmp.begin() + size_t(r) * size_t(w));
            for (int r = 0; r < h; ++r)
                std::copy_n(tmp.begin() + size_t(r) * size_t(w), w, d + size_t(y + r) * dstW + size_t(x));
            allRowsChanged();
        } else {
            for (int r = 0; r < h; ++r) {
                const uint32_t* fromRow = s + size_t(sy + r) * fromW + size_t(sx);
                uint32_t* toRow = d + size_t(y + r) * dstW + size_t(x);
                // Rows already equal are neither written nor reported.
                if (std::equal(fromRow, fromRow + w, toRow)) continue;
                std::copy_n(fromRow, w, toRow);
                changedRow(r);
            }
        }
    } else if (dstKind == CBitmap::Kind::Device && fromKind == CBitmap::Kind::Dib8) {
        // Through the source's colour table; an index beyond it is black.
        uint32_t colours[256] = {};
        // The fixed 256-entry table covers every possible byte index; entries past the palette
        // stay black.
        const std::vector<uint32_t>& palette = from->GetPalette();
        std::copy_n(palette.begin(), std::min<size_t>(palette.size(), 256), colours);
        for (int r = 0; r < h; ++r) {
            const uint8_t* fromRow = from->DibRow(sy + r) + sx;
            uint32_t* toRow = d + size_t(y + r) * dstW + size_t(x);
            uint32_t differs = 0;
            for (int c = 0; c < w; ++c) {
                const uint32_t v = colours[fromRow[c]];
                // The XOR accumulates any bit that differs, so one test per row decides whether
                // the row changed.
                differs |= toRow[c] ^ v;
                toRow[c] = v;
            }
            if (differs != 0) changedRow(r);
        }
    } else if (dstKind == CBitmap::Kind::Dib8 && fromKind == CBitmap::Kind::Dib8 &&
               dst->GetPalette() == from->GetPalette()) {
        // Indices copied as they are, through a copy of the rows (the two may
        // be one bitmap).
        std::vector<uint8_t> tmp(size_t(w) * size_t(h));
        // Raw indices are copied only when both colour tables are equal; other indexed pairs take
        // the general path below.
        for (int r = 0; r < h; ++r) std::copy_n(from->DibRow(sy + r) + sx, w, tmp.begin() + size_t(r) * size_t(w));
        for (int r = 0; r < h; ++r) std::copy_n(tmp.begin() + size_t(r) * size_t(w), w, dst->DibRow(y + r) + x);
        allRowsChanged();
    } else {
        // The general path converts through RGB, reading the whole source first so that an
        // overlapping copy within one bitmap sees the original pixels.
        std::vector<uint32_t> tmp(size_t(w) * size_t(h));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) tmp[size_t(r) * size_t(w) + size_t(c)] = from->GetPixelRgb(sx + c, sy + r);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) dst->SetPixelRgb(x + c, y + r, tmp[size_t(r) * size_t(w) + size_t(c)]);
        allRowsChanged();
    }
    // The reported rectangle spans the full width but only the changed rows: rows 2..4 at y=10
    // give top 12 and bottom 15.
    if (lastChanged >= 0) Touched(CRect(x, y + firstChanged, x + w, y + lastChanged + 1));
    return true;
}

void CDC::FillSolidRect(const CRect& r, COLORREF colour) {
    CBitmap* dst = Target();
    if (!dst || dst->IsNull()) return;
    // The rectangle is clamped to the bitmap; one lying wholly outside becomes empty and is then
    // ignored by Touched.
    int l = std::max(r.left, 0), t = std::max(r.top, 0);
    int rr = std::min(r.right, dst->Width()), b = std::min(r.bottom, dst->Height());
    uint32_t rgb = ColorRefToRgb(colour);
    for (int yy = t; yy < b; ++yy)
        for (int xx = l; xx < rr; ++xx) dst->SetPixelRgb(xx, yy, rgb);
    Touched(CRect(l, t, rr, b));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    CBitmap* dst = Target();
    // COLORREF(-1) signals that there is no target to draw on.
    if (!dst || dst->IsNull()) return COLORREF(-1);
    dst->SetPixelRgb(x, y, ColorRefToRgb(colour));
    Touched(CRect(x, y, x + 1, y + 1));
    // Returns the colour actually stored, for example the nearest palette colour, or black or
    // white on a mono bitmap.
    return RgbToColorRef(dst->GetPixelRgb(x, y));
}

COLORREF CDC::GetPixel(int x, int y) const {
    CBitmap* dst = Target();
    if (!dst || dst->IsNull()) return COLORREF(-1);
    return RgbToColorRef(dst->GetPixelRgb(x, y));
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    // Returns the previous colour; BitBlt paints clear mono bits with this colour.
    const COLORREF old = text_;
    text_ = colour;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    // Returns the previous colour; BitBlt paints set mono bits with this colour.
    const COLORREF old = background_;
    background_ = colour;
    return old;
}
