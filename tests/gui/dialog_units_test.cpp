// The dialog base units as the dialogs measure them, checked against figures
// worked out by hand from a font whose letter widths are known.
#include <gtest/gtest.h>

#include <wx/dcscreen.h>
#include <wx/font.h>

#include "platform/window/dialog_layout.h"

namespace {

// DejaVu Sans Mono: every glyph advances 1233/2048 em; the ascent is
// 1901/2048 em and the descent 483/2048 em. At N points on a 96 dpi screen
// the em is N * 4/3 pixels, so the average letter width is
// round(em * 1233/2048) and the character height
// ceil(em * 1901/2048) + ceil(em * 483/2048): the screen's text layout puts
// each letter on a whole pixel and rounds the ascent and the descent up to
// whole pixels apiece.
TEST(DialogBaseUnitsTest, FollowTheLetterWidthAndHeightOfTheDialogFont) {
    const struct {
        int points;
        int cx, cy;  // em: cx from 1233/2048 em; cy from 1901/2048 em up and 483/2048 em down
    } cases[] = {
        {6, 5, 10},   //  8.00 px: 4.82;  7.43 + 1.89
        {7, 6, 12},   //  9.33 px: 5.62;  8.66 + 2.20
        {8, 6, 13},   // 10.67 px: 6.42;  9.90 + 2.52
        {9, 7, 15},   // 12.00 px: 7.22; 11.14 + 2.83
        {10, 8, 17},  // 13.33 px: 8.03; 12.38 + 3.14
        {11, 9, 18},  // 14.67 px: 8.83; 13.61 + 3.46
        {12, 10, 19}, // 16.00 px: 9.63; 14.85 + 3.77
        {13, 10, 22}, // 17.33 px: 10.44; 16.09 + 4.09
        {14, 11, 23}, // 18.67 px: 11.24; 17.33 + 4.40
        {15, 12, 24}, // 20.00 px: 12.04; 18.56 + 4.72
        {16, 13, 26}, // 21.33 px: 12.84; 19.80 + 5.03
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DejaVu Sans Mono " << c.points << " pt");
        const wxFont font(wxFontInfo(c.points).FaceName("DejaVu Sans Mono"));
        ASSERT_TRUE(font.IsOk());
        {
            // The font really is the monospaced one: "i" as wide as "W".
            wxScreenDC dc;
            dc.SetFont(font);
            ASSERT_EQ(dc.GetTextExtent("iiii").x, dc.GetTextExtent("WWWW").x) << "not a monospaced font";
        }
        const DialogBaseUnits units = MeasureDialogBaseUnits(font);
        EXPECT_EQ(units.cx, c.cx);
        EXPECT_EQ(units.cy, c.cy);
    }
}

}  // namespace
