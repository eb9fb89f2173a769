#include "fonts.h"

#include <QStringList>

namespace ui::qt {

namespace {

const QString designFamily = QStringLiteral("ＭＳ Ｐゴシック");

} // namespace

QFont designFont(ui::FontSize size) {
    QFont font(designFamily);
    font.setPixelSize(ui::emPixels(size));
    font.setWeight(QFont::Normal);
    return font;
}

void installFontSubstitutes() {
    const QStringList faces{QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                            QStringLiteral("Noto Sans CJK JP")};
    QFont::insertSubstitutions(designFamily, faces);
}

} // namespace ui::qt
