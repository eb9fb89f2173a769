#include "fonts.h"

#include <QStringList>

namespace ui {

namespace {

const QString designFamily = QStringLiteral("ＭＳ Ｐゴシック");

int emPixels(FontSize size) {
    switch (size) {
    case FontSize::Pt12:
        return 16;
    case FontSize::Pt1425:
        return 19;
    case FontSize::Pt1575:
        return 21;
    case FontSize::Default:
        break;
    }
    // The small user-interface size: 9 pt.
    return 12;
}

} // namespace

QFont designFont(FontSize size) {
    QFont font(designFamily);
    font.setPixelSize(emPixels(size));
    font.setWeight(QFont::Normal);
    return font;
}

void installFontSubstitutes() {
    const QStringList faces{QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                            QStringLiteral("Noto Sans CJK JP")};
    QFont::insertSubstitutions(designFamily, faces);
}

} // namespace ui
