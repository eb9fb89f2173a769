#include "fonts.h"

#include <QStringList>

namespace ui::qt {

namespace {

const QString designFamily = QStringLiteral("ＭＳ Ｐゴシック");

int emPixels(ui::FontSize size) {
    switch (size) {
    case ui::FontSize::Pt12:
        return 16;
    case ui::FontSize::Pt1425:
        return 19;
    case ui::FontSize::Pt1575:
        return 21;
    case ui::FontSize::Default:
        break;
    }
    // The small user-interface size: 9 pt.
    return 12;
}

} // namespace

QFont designFont(ui::FontSize size) {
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

} // namespace ui::qt
