#pragma once

#include "color.h"

namespace ui {

// The contrast of two colours as WCAG 2 defines it: from 1, none, to 21, black on white.
double contrastRatio(Rgb a, Rgb b);

// The text colour the scheme pairs with a background of its own: button text on the button
// face, window text on anything else a window is painted with.
SystemColor pairedText(SystemColor background);

// What a caption is drawn in, given its colour and the colour under it, each resolved on the
// current scheme. Where a colour of the scheme meets a fixed one, the text stays readable
// under any scheme: text in a scheme colour on a fixed ground takes the standard scheme's
// value of that colour when that stands out more, and fixed text on a scheme ground takes the
// text colour the scheme pairs with that ground when that stands out more. Scheme text on a
// scheme ground the scheme does not pair it with is taken as on a fixed ground: the window's
// ground is the highlighted-text colour, which a dark scheme makes as light as its button
// text. Under the standard scheme none of this changes anything.
Rgb readableText(Color text, Rgb textNow, Color ground, Rgb groundNow, Rgb pairedNow);

} // namespace ui
