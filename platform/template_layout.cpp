// Template rectangles to pixel rectangles at a font: see template_layout.h.
#include "platform/template_layout.h"

#include <algorithm>
#include <cstddef>

namespace {

// How far the units may grow: across, half again for labels (further needs
// move edges instead); down, to three times the font's line pitch.
constexpr int kMaxLabelGrowth64 = 96;
constexpr int kMaxRowGrowth64 = 192;
// The margin kept beyond the rightmost and the lowest control.
constexpr int kClientMarginDlu = 4;
// A closed drop-down list centres on this band below its template top, where
// the labels beside it expect it.
constexpr int kClosedBandDlu = 14;

int Scale(int dlu, int unit64) { return (dlu * unit64 + 32) >> 6; }

// The bottom of a control's rows in the template.
int TemplateBottom(const LayoutItem& it) { return it.y + (it.closedBand ? kClosedBandDlu : it.cy); }

bool Inside(const LayoutItem& outer, const LayoutItem& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           TemplateBottom(inner) <= outer.y + outer.cy;
}

// Across: the unit, then the edge map.
int UnitAcross(const std::vector<LayoutItem>& items, int baseCx) {
    const int base = baseCx * 16;
    int unit = base;
    for (const LayoutItem& it : items)
        if (it.label && it.cx > 0) unit = std::max(unit, (it.needCx * 64 + it.cx - 1) / it.cx);
    return std::min(unit, base * kMaxLabelGrowth64 / 64);
}

// Whether a reaches over b's left edge on rows they share (neither a group
// box, which holds what lies inside it).
bool Overhangs(const LayoutItem& a, const LayoutItem& b) {
    return !a.group && !b.group && a.x < b.x && b.x < a.x + a.cx && a.y < TemplateBottom(b) &&
           b.y < TemplateBottom(a);
}

struct EdgeMap {
    std::vector<int> edges;  // template x edges, ascending
    std::vector<int> px;     // where each goes

    int Index(int e) const { return int(std::lower_bound(edges.begin(), edges.end(), e) - edges.begin()); }
    int At(int e) const { return px[size_t(Index(e))]; }
};

EdgeMap MapEdges(const std::vector<LayoutItem>& items, int templateCx, int unit) {
    EdgeMap m;
    m.edges = {0, templateCx};
    for (const LayoutItem& it : items) {
        m.edges.push_back(it.x);
        m.edges.push_back(it.x + it.cx);
    }
    std::sort(m.edges.begin(), m.edges.end());
    m.edges.erase(std::unique(m.edges.begin(), m.edges.end()), m.edges.end());
    // A control's right edge lies at least its need beyond its left; every
    // edge keeps at least the template's distance to the one before it.
    struct Need {
        int from, to, px;
    };
    std::vector<Need> needs;
    for (const LayoutItem& it : items)
        if (it.needCx > 0) needs.push_back({m.Index(it.x), m.Index(it.x + it.cx), it.needCx});
    // A control whose template rectangle reaches over the left edge of one
    // beside it on its rows: that one starts after what the first needs.
    for (const LayoutItem& a : items)
        for (const LayoutItem& b : items)
            if (Overhangs(a, b)) needs.push_back({m.Index(a.x), m.Index(b.x), a.needCx});
    m.px.resize(m.edges.size());
    for (size_t k = 0; k < m.edges.size(); ++k) {
        int at = Scale(m.edges[k], unit);
        if (k > 0) at = std::max(at, m.px[k - 1] + at - Scale(m.edges[k - 1], unit));
        for (const Need& n : needs)
            if (size_t(n.to) == k && n.from < n.to) at = std::max(at, m.px[size_t(n.from)] + n.px);
        m.px[k] = at;
    }
    return m;
}

// Down: each control's rows at a unit.
void PlaceRows(const std::vector<LayoutItem>& items, int unit, std::vector<LayoutRect>& rects) {
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& it = items[i];
        LayoutRect& r = rects[i];
        if (it.closedBand) {
            const int centre = ((2 * it.y + kClosedBandDlu) * unit + 64) >> 7;
            r.height = it.needCy > 0 ? it.needCy : Scale(kClosedBandDlu, unit);
            r.y = centre - r.height / 2;
            continue;
        }
        r.y = Scale(it.y, unit);
        r.height = Scale(it.y + it.cy, unit) - r.y;
        if (it.needCy > r.height) {
            r.y -= (it.needCy - r.height) / 2;
            r.height = it.needCy;
        }
    }
}

bool Across(const LayoutRect& a, const LayoutRect& b) { return a.x < b.x + b.width && b.x < a.x + a.width; }

// Whether the rows hold: nothing above the top, no control reaching into one
// that stood below it, everything in a group box below its title.
bool RowsHold(const std::vector<LayoutItem>& items, const std::vector<LayoutRect>& rects) {
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        if (rects[i].y < 0) return false;
        for (size_t j = 0; j < n; ++j) {
            if (i == j) continue;
            const LayoutItem &a = items[i], &b = items[j];
            const LayoutRect &ra = rects[i], &rb = rects[j];
            if (a.group) {
                if (Inside(a, b) && (rb.y < ra.y + a.titleCy || rb.y + rb.height > ra.y + ra.height)) return false;
                continue;
            }
            if (b.group) continue;
            if (TemplateBottom(a) <= b.y && Across(ra, rb) && ra.y + ra.height > rb.y) return false;
        }
    }
    return true;
}

}  // namespace

TemplateLayout LayOutTemplate(const std::vector<LayoutItem>& items, int templateCx, int templateCy, int baseCx,
                              int baseCy) {
    TemplateLayout out;
    out.rects.resize(items.size());
    out.unitX64 = UnitAcross(items, baseCx);
    const EdgeMap across = MapEdges(items, templateCx, out.unitX64);
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& it = items[i];
        LayoutRect& r = out.rects[i];
        r.x = across.At(it.x);
        r.width = it.ownWidth ? std::max(Scale(it.x + it.cx, out.unitX64) - Scale(it.x, out.unitX64), it.needCx)
                              : across.At(it.x + it.cx) - r.x;
        // Ending where the control it reaches over begins, if it needs no more.
        for (const LayoutItem& b : items)
            if (Overhangs(it, b)) r.width = std::min(r.width, std::max(across.At(b.x) - r.x, it.needCx));
    }

    const int base = baseCy * 8;
    out.unitY64 = base * kMaxRowGrowth64 / 64;
    for (int unit = base; unit <= base * kMaxRowGrowth64 / 64; ++unit) {
        PlaceRows(items, unit, out.rects);
        if (RowsHold(items, out.rects)) {
            out.unitY64 = unit;
            break;
        }
    }
    PlaceRows(items, out.unitY64, out.rects);

    out.clientCx = across.At(templateCx);
    out.clientCy = Scale(templateCy, out.unitY64);
    const int marginX = Scale(kClientMarginDlu, out.unitX64), marginY = Scale(kClientMarginDlu, out.unitY64);
    for (const LayoutRect& r : out.rects) {
        out.clientCx = std::max(out.clientCx, r.x + r.width + marginX);
        out.clientCy = std::max(out.clientCy, r.y + r.height + marginY);
    }
    return out;
}
