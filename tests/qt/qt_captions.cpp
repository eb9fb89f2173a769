// Every caption of the board and the version dialog, in each language the game speaks, in its
// box at the design's font: no more squeezed than the design's Japanese caption of that box.
#include "fonts.h"
#include "language.h"
#include "main_window.h"
#include "qt_driver.h"
#include "rules/random_source.h"

#include <QStyleOptionButton>
#include <QTextLayout>

#include <algorithm>
#include <map>

namespace {

// How much a caption asks of its box: the widest line over the width, and the lines' height
// over the height; 1 or less fits.
struct Demand {
    qreal width = 0.0;
    qreal height = 0.0;
};

Demand demandOf(const ui::Label &label, const ui::qt::LabelPeer &peer) {
    const QRect area = label.isBordered() ? peer.rect().adjusted(2, 2, -2, -2) : peer.rect();
    QTextLayout layout(ui::qt::toQString(label.caption()), peer.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0.0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    // Fitted lines share the height equally, whatever the font's own spacing.
    const qreal height = label.fittedLines() > 0
                             ? qreal(lines) / label.fittedLines() * area.height()
                             : lines * QFontMetricsF(peer.font()).height();
    return {widest / area.width(), height / area.height()};
}

Demand demandOf(const ui::CommandButton &button, QPushButton &view) {
    QStyleOptionButton option;
    option.initFrom(&view);
    const QRect contents =
        view.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &view);
    const QFontMetricsF metrics(view.font());
    return {metrics.horizontalAdvance(ui::qt::toQString(button.caption())) / contents.width(),
            metrics.height() / contents.height()};
}

// The demand of every captioned control of the window, by its design name.
void measure(const ui::Window &window, std::map<std::string, Demand> &demands) {
    for (const ui::Control *control : window.controls()) {
        if (control->kind() == ui::Control::Kind::Label) {
            const auto &label = static_cast<const ui::Label &>(*control);
            auto *peer = viewOf<ui::qt::LabelPeer>(control);
            if (!label.caption().empty() && peer)
                demands[control->name()] = demandOf(label, *peer);
        } else if (control->kind() == ui::Control::Kind::CommandButton) {
            demands[control->name()] = demandOf(static_cast<const ui::CommandButton &>(*control),
                                                *viewOf<QPushButton>(control));
        }
    }
}

struct Measured {
    std::map<std::string, Demand> demands;
    // The menu's entries stand on one row of the bar.
    bool menuOnOneRow = false;
};

Measured measureIn(const std::string &language) {
    ui::chooseLanguage({language});
    Measured measured;
    {
        QtRecordingDesktop desktop;
        rules::Mt19937Source random(1);
        MainWindow form(desktop, random);
        desktop.desktop.show(form);
        measure(form, measured.demands);
        QMenuBar *bar = mainWindowOf(form)->menuBar();
        const QRect first = bar->actionGeometry(actionOf(form, form.menu().front()));
        const QRect last = bar->actionGeometry(actionOf(form, form.menu().back()));
        measured.menuOnOneRow = first.top() == last.top() && last.right() < bar->width();
        clickMenu(form, form.versionMenu);
        if (form.about()) {
            measure(*form.about(), measured.demands);
            desktop.desktop.close(*form.about());
        }
        desktop.desktop.close(form);
    }
    ui::chooseLanguage({});
    return measured;
}

} // namespace

class QtCaptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::qt::installFontSubstitutes(); }
    void captionsFitAsTheDesignsDo_data() {
        QTest::addColumn<QString>("language");
        for (const std::string &language : ui::availableLanguages()) {
            if (language != ui::designLanguage)
                QTest::newRow(language.c_str()) << QString::fromStdString(language);
        }
    }
    void captionsFitAsTheDesignsDo() {
        QFETCH(QString, language);
        const Measured design = measureIn(ui::designLanguage);
        const Measured translated = measureIn(language.toStdString());
        QVERIFY(design.menuOnOneRow);
        QVERIFY(translated.menuOnOneRow);
        QCOMPARE(translated.demands.size(), design.demands.size());
        for (const auto &[name, demand] : translated.demands) {
            const Demand allowed = design.demands.at(name);
            qInfo("%-15s width %.2f (design %.2f)  height %.2f (design %.2f)", name.c_str(),
                  demand.width, allowed.width, demand.height, allowed.height);
            QVERIFY2(demand.width <= std::max(1.0, allowed.width), name.c_str());
            QVERIFY2(demand.height <= std::max(1.0, allowed.height), name.c_str());
        }
    }
};

QTEST_MAIN(QtCaptions)
#include "qt_captions.moc"
