// Template rectangles to pixel rectangles at a font: see template_layout.h.
#include "platform/window/template_layout.h"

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

// Whether a reaches over b's left edge on rows they share (neither a group
// box, which holds what lies inside it).
bool Overhangs(const LayoutItem& a, const LayoutItem& b) {
    return !a.group && !b.group && a.x < b.x && b.x < a.x + a.cx && a.y < TemplateBottom(b) &&
           b.y < TemplateBottom(a);
}

// Template edges, in either direction, and where each goes: every edge keeps
// at least its template distance (at the unit) to the one before it, and
// lies at least each span's pixels beyond the edge the span starts from.
struct Span {
    int from, to, px;  // template edges
};

struct EdgeMap {
    std::vector<int> edges;  // template edges, ascending
    std::vector<int> px;     // where each goes

    int Index(int e) const { return int(std::lower_bound(edges.begin(), edges.end(), e) - edges.begin()); }
    int At(int e) const { return px[size_t(Index(e))]; }
};

EdgeMap PlaceEdges(std::vector<int> edges, const std::vector<Span>& spans, int unit) {
    EdgeMap m;
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    m.edges = std::move(edges);
    struct Need {
        size_t from, to;
        int px;
    };
    std::vector<Need> needs;
    for (const Span& s : spans)
        if (s.from < s.to) needs.push_back({size_t(m.Index(s.from)), size_t(m.Index(s.to)), s.px});
    m.px.resize(m.edges.size());
    for (size_t k = 0; k < m.edges.size(); ++k) {
        int at = Scale(m.edges[k], unit);
        if (k > 0) at = std::max(at, m.px[k - 1] + at - Scale(m.edges[k - 1], unit));
        for (const Need& n : needs)
            if (n.to == k) at = std::max(at, m.px[n.from] + n.px);
        m.px[k] = at;
    }
    return m;
}

int Right(const LayoutItem& it) { return it.x + it.cx; }

bool SameRows(const LayoutItem& a, const LayoutItem& b) { return a.y < TemplateBottom(b) && b.y < TemplateBottom(a); }

// Push buttons across, once the edges are placed: each its own width, one
// for a column of them; from its left edge, or from its right edge where
// that is a group box's, or from the left edge of the button beside it on
// its right.
void PlaceButtons(const std::vector<LayoutItem>& items, const EdgeMap& m, int unit, std::vector<LayoutRect>& rects) {
    const size_t n = items.size();
    std::vector<int> own(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const LayoutItem& it = items[i];
        if (it.ownWidth) own[i] = std::max(Scale(Right(it), unit) - Scale(it.x, unit), it.needCx);
    }
    std::vector<bool> fromRight(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (!items[i].ownWidth) continue;
        const LayoutItem& it = items[i];
        for (size_t j = 0; j < n; ++j) {
            const LayoutItem& o = items[j];
            // A column of buttons: one width, the widest's.
            if (o.ownWidth && o.x == it.x && o.cx == it.cx) own[i] = std::max(own[i], own[j]);
            if (o.group && o.x <= it.x && Right(o) == Right(it)) fromRight[i] = true;
        }
        rects[i].x = fromRight[i] ? m.At(Right(it)) - own[i] : m.At(it.x);
        rects[i].width = own[i];
    }
    // A button beside one placed from its right edge, on the same rows with
    // nothing between them, keeps its template gap to it, unless its own
    // left edge lines up with another control's. Right to left, so that a
    // row of them moves together.
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        if (items[i].ownWidth) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].x > items[b].x; });
    for (size_t c : order) {
        const LayoutItem& it = items[c];
        if (fromRight[c]) continue;
        bool linedUp = false;
        for (size_t k = 0; k < n; ++k) linedUp = linedUp || (k != c && items[k].x == it.x);
        if (linedUp) continue;
        for (size_t a : order) {
            const LayoutItem& next = items[a];
            if (!fromRight[a] || next.y != it.y || next.cy != it.cy || next.x < Right(it)) continue;
            bool between = false;
            for (size_t k = 0; k < n && !between; ++k) {
                const LayoutItem& o = items[k];
                between = k != c && k != a && SameRows(o, it) && o.x < next.x && Right(o) > Right(it) &&
                          !(o.group && Inside(o, it) && Inside(o, next));
            }
            if (between) continue;
            const int gap = Scale(next.x, unit) - Scale(Right(it), unit);
            rects[c].x = std::max(rects[c].x, rects[a].x - gap - own[c]);
            fromRight[c] = true;
            break;
        }
    }
}

// Across: the unit, the edge map, each control's columns and the client width.
struct Across {
    int unit = 0, margin = 0, clientCx = 0;
    std::vector<LayoutRect> rects;  // x and width
};

int UnitAcross(const std::vector<LayoutItem>& items, int baseCx) {
    const int base = baseCx * 16;
    int unit = base;
    for (const LayoutItem& it : items)
        if (it.label && it.cx > 0) unit = std::max(unit, (it.needCx * 64 + it.cx - 1) / it.cx);
    return std::min(unit, base * kMaxLabelGrowth64 / 64);
}

Across LayOutAcross(const std::vector<LayoutItem>& items, int templateCx, int baseCx) {
    Across a;
    a.unit = UnitAcross(items, baseCx);
    std::vector<int> edges = {0, templateCx};
    std::vector<Span> spans;
    for (const LayoutItem& it : items) {
        edges.push_back(it.x);
        edges.push_back(it.x + it.cx);
        // A control's right edge lies at least its need beyond its left.
        if (it.needCx > 0) spans.push_back({it.x, it.x + it.cx, it.needCx});
    }
    // A control whose template rectangle reaches over the left edge of one
    // beside it on its rows: that one starts after what the first needs.
    for (const LayoutItem& o : items)
        for (const LayoutItem& b : items)
            if (Overhangs(o, b)) spans.push_back({o.x, b.x, o.needCx});
    const EdgeMap m = PlaceEdges(std::move(edges), spans, a.unit);

    a.rects.resize(items.size());
    a.margin = Scale(kClientMarginDlu, a.unit);
    a.clientCx = m.At(templateCx);
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& it = items[i];
        LayoutRect& r = a.rects[i];
        r.x = m.At(it.x);
        r.width = m.At(it.x + it.cx) - r.x;
    }
    PlaceButtons(items, m, a.unit, a.rects);
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& it = items[i];
        LayoutRect& r = a.rects[i];
        // Ending where the control it reaches over begins, if it needs no more.
        for (const LayoutItem& b : items)
            if (Overhangs(it, b)) r.width = std::min(r.width, std::max(m.At(b.x) - r.x, it.needCx));
        a.clientCx = std::max(a.clientCx, r.x + r.width + a.margin);
    }
    return a;
}

// Across within a bound: the labels that may shorten give up what they need
// beyond a common cap, the largest cap that fits (or none, when even their
// template widths do not).
Across LayOutAcrossWithin(const std::vector<LayoutItem>& items, int templateCx, int baseCx, int boundCx) {
    Across whole = LayOutAcross(items, templateCx, baseCx);
    if (boundCx <= 0 || whole.clientCx <= boundCx) return whole;
    int most = 0;
    for (const LayoutItem& it : items)
        if (it.shortens) most = std::max(most, it.needCx);
    std::vector<LayoutItem> capped = items;
    auto layOut = [&](int cap) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].shortens)
                capped[i].needCx = std::min(items[i].needCx, std::max(cap, Scale(items[i].cx, baseCx * 16)));
        return LayOutAcross(capped, templateCx, baseCx);
    };
    // The client width grows with the cap: the largest cap that fits.
    int lo = 0, hi = most;
    Across fits = layOut(0);
    if (fits.clientCx > boundCx) return fits;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        Across a = layOut(mid);
        if (a.clientCx <= boundCx) {
            lo = mid;
            fits = std::move(a);
        } else {
            hi = mid - 1;
        }
    }
    return fits;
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

// Down where no unit parts the rows: each control's bottom edge at least its
// need below its top, whatever stood below it further down, what a group box
// holds below its title. A closed drop-down list centres on its band.
int PlaceRowsByEdges(const std::vector<LayoutItem>& items, int templateCy, int unit, std::vector<LayoutRect>& rects) {
    std::vector<int> edges = {0, templateCy};
    std::vector<Span> spans;
    for (const LayoutItem& it : items) {
        edges.push_back(it.y);
        edges.push_back(it.group ? it.y + it.cy : TemplateBottom(it));
        if (!it.group && it.needCy > 0) spans.push_back({it.y, TemplateBottom(it), it.needCy});
        if (it.group)
            for (const LayoutItem& b : items)
                if (&b != &it && Inside(it, b)) spans.push_back({it.y, b.y, it.titleCy});
    }
    const EdgeMap m = PlaceEdges(std::move(edges), spans, unit);
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& it = items[i];
        LayoutRect& r = rects[i];
        r.y = m.At(it.y);
        r.height = m.At(it.group ? it.y + it.cy : TemplateBottom(it)) - r.y;
        if (it.closedBand && it.needCy > 0) {
            r.y += (r.height - it.needCy) / 2;
            r.height = it.needCy;
        }
    }
    return m.At(templateCy);
}

bool SameColumns(const LayoutRect& a, const LayoutRect& b) { return a.x < b.x + b.width && b.x < a.x + a.width; }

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
            if (TemplateBottom(a) <= b.y && SameColumns(ra, rb) && ra.y + ra.height > rb.y) return false;
        }
    }
    return true;
}

// The client height that holds the rows placed, below an edge at least.
int ClientCy(const std::vector<LayoutRect>& rects, int atLeast, int margin) {
    int cy = atLeast;
    for (const LayoutRect& r : rects) cy = std::max(cy, r.y + r.height + margin);
    return cy;
}

}  // namespace

TemplateLayout LayOutTemplate(const std::vector<LayoutItem>& items, int templateCx, int templateCy, int baseCx,
                              int baseCy, LayoutBound bound) {
    TemplateLayout out;
    Across across = LayOutAcrossWithin(items, templateCx, baseCx, bound.cx);
    out.rects = std::move(across.rects);
    out.unitX64 = across.unit;
    out.clientCx = across.clientCx;
    out.marginCx = across.margin;

    // Down: the least unit that parts the rows; rows moved down by edges
    // where none does, or where that unit takes the client area past the
    // bound and moving edges keeps it lower.
    const int base = baseCy * 8;
    int parting = 0;
    for (int unit = base; unit <= base * kMaxRowGrowth64 / 64 && parting == 0; ++unit) {
        PlaceRows(items, unit, out.rects);
        if (RowsHold(items, out.rects)) parting = unit;
    }
    if (parting != 0) {
        const int margin = Scale(kClientMarginDlu, parting);
        const int cy = ClientCy(out.rects, Scale(templateCy, parting), margin);
        if (bound.cy <= 0 || cy <= bound.cy) {
            out.unitY64 = parting;
            out.marginCy = margin;
            out.clientCy = cy;
            return out;
        }
        // Past the bound: edges moved where they must, if that stays lower.
        std::vector<LayoutRect> byEdges = out.rects;
        const int edgesMargin = Scale(kClientMarginDlu, base);
        const int edgesCy = ClientCy(byEdges, PlaceRowsByEdges(items, templateCy, base, byEdges), edgesMargin);
        if (cy <= edgesCy) {
            out.unitY64 = parting;
            out.marginCy = margin;
            out.clientCy = cy;
        } else {
            out.rects = std::move(byEdges);
            out.unitY64 = base;
            out.marginCy = edgesMargin;
            out.clientCy = edgesCy;
        }
        return out;
    }
    out.unitY64 = base;
    out.marginCy = Scale(kClientMarginDlu, base);
    out.clientCy = ClientCy(out.rects, PlaceRowsByEdges(items, templateCy, base, out.rects), out.marginCy);
    return out;
}
