#include "form1_design.h"

#include "desktop.h"
#include "fonts.h"
#include "frm_about.h"
#include "identity.h"

#include <QIcon>
#include <QLayout>
#include <QMenuBar>

namespace ui {

namespace {

using LabelMember = Label *Form1Design::*;

struct LabelRow {
    LabelMember label;
    int number;
    int x, y, width, height;
    const char *caption;
    FontSize font;
    Align align = Align::Left;
    bool bordered = false;
};

// Row tops of the forecast table, by horse.
constexpr std::array<int, 6> rowTop{120, 360, 720, 960, 1320, 1560};

constexpr std::array<QRgb, 6> bracketRgb{qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(255, 0, 0),
                                         qRgb(0, 0, 255),     qRgb(255, 255, 0), qRgb(0, 255, 0)};

// The labels that are not one of a per-horse set, in stacking order above the turf.
const LabelRow plainLabels[] = {
    {&Form1Design::Label2, 2, 120, 120, 255, 1695, "1 2 3 4 5 6", FontSize::Pt1425},
    {&Form1Design::Label27, 27, 2400, 120, 615, 1695, "ばいばいばいばいばいばい", FontSize::Pt1425},
    {&Form1Design::Label40, 40, 3120, 1080, 735, 375, "のこり", FontSize::Pt1425},
    {&Form1Design::Label41, 41, 3840, 1080, 1095, 375, "", FontSize::Pt1425, Align::Right},
    {&Form1Design::Label42, 42, 4920, 1080, 615, 375, "point", FontSize::Pt1425},
    {&Form1Design::Label43, 43, 6000, 1080, 375, 375, "第", FontSize::Pt1575},
    {&Form1Design::Label44, 44, 6360, 1080, 375, 375, "1", FontSize::Pt1575, Align::Right},
    {&Form1Design::Label45, 45, 6720, 1080, 975, 375, "れーす", FontSize::Pt1575},
};

// Finishing board: place caption and slot, 1st to 6th.
struct BoardRow {
    LabelMember caption;
    int captionNumber;
    const char *text;
    LabelMember slot;
    int slotNumber;
};
const BoardRow board[] = {
    {&Form1Design::Label52, 52, "１着", &Form1Design::Label53, 53},
    {&Form1Design::Label54, 54, "２着", &Form1Design::Label55, 55},
    {&Form1Design::Label60, 60, "３着", &Form1Design::Label56, 56},
    {&Form1Design::Label61, 61, "４着", &Form1Design::Label57, 57},
    {&Form1Design::Label62, 62, "５着", &Form1Design::Label58, 58},
    {&Form1Design::Label63, 63, "６着", &Form1Design::Label59, 59},
};

struct HorseRow {
    CommandButton *Form1Design::*stakeButton;
    LabelMember stakeCell;
    LabelMember oddsCell;
    std::array<LabelMember, 4> markCells;
    LabelMember laneTag;
    PictureBox *Form1Design::*runner;
    PictureBox *Form1Design::*frameA;
    PictureBox *Form1Design::*frameB;
};
const HorseRow horseRows[] = {
    {&Form1Design::Command1,
     &Form1Design::Label34,
     &Form1Design::Label28,
     {&Form1Design::Label3, &Form1Design::Label9, &Form1Design::Label15, &Form1Design::Label21},
     &Form1Design::Label46,
     &Form1Design::Picture13,
     &Form1Design::Picture1,
     &Form1Design::Picture2},
    {&Form1Design::Command2,
     &Form1Design::Label35,
     &Form1Design::Label29,
     {&Form1Design::Label4, &Form1Design::Label10, &Form1Design::Label16, &Form1Design::Label22},
     &Form1Design::Label47,
     &Form1Design::Picture14,
     &Form1Design::Picture3,
     &Form1Design::Picture4},
    {&Form1Design::Command3,
     &Form1Design::Label36,
     &Form1Design::Label30,
     {&Form1Design::Label5, &Form1Design::Label11, &Form1Design::Label17, &Form1Design::Label23},
     &Form1Design::Label48,
     &Form1Design::Picture15,
     &Form1Design::Picture5,
     &Form1Design::Picture6},
    {&Form1Design::Command4,
     &Form1Design::Label37,
     &Form1Design::Label31,
     {&Form1Design::Label6, &Form1Design::Label12, &Form1Design::Label18, &Form1Design::Label24},
     &Form1Design::Label49,
     &Form1Design::Picture16,
     &Form1Design::Picture7,
     &Form1Design::Picture8},
    {&Form1Design::Command5,
     &Form1Design::Label38,
     &Form1Design::Label32,
     {&Form1Design::Label7, &Form1Design::Label13, &Form1Design::Label19, &Form1Design::Label25},
     &Form1Design::Label50,
     &Form1Design::Picture17,
     &Form1Design::Picture9,
     &Form1Design::Picture10},
    {&Form1Design::Command6,
     &Form1Design::Label39,
     &Form1Design::Label33,
     {&Form1Design::Label8, &Form1Design::Label14, &Form1Design::Label20, &Form1Design::Label26},
     &Form1Design::Label51,
     &Form1Design::Picture18,
     &Form1Design::Picture11,
     &Form1Design::Picture12},
};

template<typename Control> Control *named(Control *control, const char *kind, int number) {
    control->setObjectName(QLatin1String(kind) + QString::number(number));
    return control;
}

Label *makeLabel(QWidget *client, int number, QRect twips, const QString &caption, FontSize font) {
    auto *label = named(new Label(client), "Label", number);
    label->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setFont(designFont(font));
    label->setCaption(caption);
    return label;
}

Picture loadPicture(const QString &path) {
    return std::make_shared<const QPixmap>(path);
}

// The desktop scales a lone 32-pixel icon smoothly on a high-density screen and blurs the pixel
// art; offer it already enlarged pixel for pixel, so the sharpest size is always at hand.
QIcon pixelArtIcon(const QString &path) {
    const QPixmap art(path);
    QIcon icon;
    for (int factor = 1; factor <= 4; ++factor)
        icon.addPixmap(
            art.scaled(art.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return icon;
}

} // namespace

Form1Design::Form1Design(Desktop &desktop)
    : m_desktop(desktop) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(applicationTitle());
    setWindowIcon(pixelArtIcon(QStringLiteral(":/assets/icon_32.png")));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto *client = new QWidget(this);
    client->setFixedSize(pixels(8115), pixels(8460));
    QPalette background = client->palette();
    background.setColor(QPalette::Window, background.color(QPalette::HighlightedText));
    client->setPalette(background);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    createMenu();
    createControls(client);
    createPictures(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connectHandlers();
}

// A version dialog still open when the program ends goes with the main window.
Form1Design::~Form1Design() {
    delete m_about.data();
}

void Form1Design::createMenu() {
    menuBar()->setNativeMenuBar(false);
    Mnuversion = menuBar()->addAction(QStringLiteral("ばあじょん情報"));
    Mnuversion->setObjectName(QStringLiteral("Mnuversion"));
    Mnuquit = menuBar()->addAction(QStringLiteral("しゅーりょー"));
    Mnuquit->setObjectName(QStringLiteral("Mnuquit"));
}

// Creation order is stacking order: the turf at the bottom, then lines and lane tags, the other
// labels, and the buttons on top. Runners are raised above all in createPictures().
void Form1Design::createControls(QWidget *client) {
    Label1 = makeLabel(client, 1, {360, 2760, 7815, 5175}, {}, FontSize::Pt1425);
    Label1->setBackColor(turfGreen);
    Label1->setBordered(true);

    Line1 = named(new Line({1440, 2760}, {1440, 7920}, client), "Line", 1);
    Line1->setColor(client->palette().color(QPalette::WindowText));
    Line **const doorMembers[] = {&Line2, &Line3, &Line4, &Line5, &Line6};
    for (int i = 0; i < 5; ++i) {
        const int y = 3600 + 840 * i;
        *doorMembers[i] = named(new Line({1440, y}, {2160, y}, client), "Line", i + 2);
        (*doorMembers[i])->setColor(turfGreen);
    }

    for (const LabelRow &row : plainLabels) {
        Label *label = makeLabel(client, row.number, {row.x, row.y, row.width, row.height},
                                 QString::fromUtf8(row.caption), row.font);
        label->setAlignment(row.align);
        this->*row.label = label;
    }
    // One number and one "ばい" a line, spread to stand beside the six rows of cells.
    Label2->setFittedLines(6);
    Label27->setFittedLines(6);

    for (int p = 0; p < 6; ++p) {
        const int x = 360 + 1200 * p;
        Label *caption = makeLabel(client, board[p].captionNumber, {x, 8040, 495, 375},
                                   QString::fromUtf8(board[p].text), FontSize::Pt1425);
        caption->setOpaque(false);
        Label *slot =
            makeLabel(client, board[p].slotNumber, {x + 600, 8040, 375, 375}, {}, FontSize::Pt1425);
        slot->setBordered(true);
        slot->setAlignment(Align::Center);
        slot->setBackColor(slotGrey);
        this->*board[p].caption = caption;
        this->*board[p].slot = slot;
        m_slots[p] = slot;
    }

    for (int k = 1; k <= 6; ++k) {
        const HorseRow &row = horseRows[k - 1];
        Horse &horse = m_horses[k - 1];
        const QString digit = QString::number(k);
        horse.bracket = QColor(bracketRgb[k - 1]);

        for (int t = 0; t < 4; ++t) {
            horse.markCells[t] =
                makeLabel(client, 3 + 6 * t + (k - 1), {480 + 360 * t, rowTop[k - 1], 255, 255}, {},
                          FontSize::Pt12);
            this->*row.markCells[t] = horse.markCells[t];
        }
        horse.oddsCell =
            makeLabel(client, 27 + k, {1920, rowTop[k - 1], 375, 255}, {}, FontSize::Pt1425);
        horse.oddsCell->setAlignment(Align::Right);

        const int stakeX = 3120 + 600 * (k - 1);
        horse.stakeCell = makeLabel(client, 33 + k, {stakeX, 600, 615, 375}, QStringLiteral("0"),
                                    FontSize::Pt1425);
        horse.stakeCell->setBordered(true);
        horse.stakeCell->setAlignment(Align::Right);

        horse.laneTag =
            makeLabel(client, 45 + k, {0, 3000 + 840 * (k - 1), 375, 375}, digit, FontSize::Pt1425);
        horse.laneTag->setBordered(true);
        horse.laneTag->setAlignment(Align::Center);
        horse.laneTag->setBackColor(horse.bracket);
        if (k == 2)
            horse.laneTag->setForeColor(Qt::white);

        horse.stakeButton = named(new CommandButton(digit, client), "Command", k);
        horse.stakeButton->setGeometry(twipsRect(stakeX, 120, 615, 375));
        horse.stakeButton->setFont(designFont(FontSize::Pt1425));

        this->*row.oddsCell = horse.oddsCell;
        this->*row.stakeCell = horse.stakeCell;
        this->*row.laneTag = horse.laneTag;
        this->*row.stakeButton = horse.stakeButton;
    }

    Command7 = named(new CommandButton(QStringLiteral("れーすすたーと！"), client), "Command", 7);
    Command7->setGeometry(twipsRect(3720, 1560, 2415, 495));
    Command7->setFont(designFont(FontSize::Pt1425));
    Command8 = named(new CommandButton(QStringLiteral("つぎのれーすへ"), client), "Command", 8);
    Command8->setGeometry(twipsRect(3720, 2040, 2415, 495));
    Command8->setFont(designFont(FontSize::Pt1425));
    Command8->setEnabled(false);
    Command9 = named(new CommandButton(QStringLiteral("BETやり直し"), client), "Command", 9);
    Command9->setGeometry(twipsRect(6840, 480, 1215, 495));
    Command9->setFont(designFont(FontSize::Default));
    Command9->setEnabled(false);

    Timer1 = named(new Timer(1500, this), "Timer", 1);
    Timer2 = named(new Timer(1, this), "Timer", 2);
    Timer3 = named(new Timer(200, this), "Timer", 3);
}

void Form1Design::createPictures(QWidget *client) {
    for (int k = 1; k <= 6; ++k) {
        const HorseRow &row = horseRows[k - 1];
        Horse &horse = m_horses[k - 1];
        const QString stem = QStringLiteral(":/assets/horse%1_").arg(k);

        horse.frameA = named(new PictureBox(client), "Picture", 2 * k - 1);
        horse.frameA->setPicture(loadPicture(stem + QLatin1String("a.bmp")));
        horse.frameB = named(new PictureBox(client), "Picture", 2 * k);
        horse.frameB->setPicture(loadPicture(stem + QLatin1String("b.bmp")));
        for (PictureBox *frame : {horse.frameA, horse.frameB}) {
            frame->setGeometry(twipsRect(120 + 480 * (k - 1), 1920, 870, 615));
            frame->hide();
        }

        // The runner's own first picture: equal in pixels to frame A, but not frame A itself.
        horse.runner = named(new PictureBox(client), "Picture", 12 + k);
        horse.runner->setGeometry(twipsRect(480, 2880 + 840 * (k - 1), 870, 615));
        horse.runner->setLeft(480.0f);
        horse.runner->setPicture(std::make_shared<const QPixmap>(horse.frameA->picture()->copy()));
        horse.runner->setFocusPolicy(Qt::StrongFocus);
        horse.runner->setAccessibleName(QStringLiteral("%1番の馬").arg(k));

        this->*row.frameA = horse.frameA;
        this->*row.frameB = horse.frameB;
        this->*row.runner = horse.runner;
    }
    // Runners and buttons lie above everything else.
    for (const Horse &horse : m_horses)
        horse.runner->raise();
    for (const Horse &horse : m_horses)
        horse.stakeButton->raise();
    for (CommandButton *button : {Command7, Command8, Command9})
        button->raise();

    QWidget *previous = nullptr;
    for (QWidget *widget : std::initializer_list<QWidget *>{
             Picture13, Picture14, Picture15, Picture16, Picture17, Picture18, Command1, Command2,
             Command3, Command4, Command5, Command6, Command7, Command8, Command9}) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
    Picture13->setFocus();
}

void Form1Design::connectHandlers() {
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Timer1, &Timer::tick, this, [this] { Timer1_Timer(); });
    connect(Timer2, &Timer::tick, this, [this] { Timer2_Timer(); });
    connect(Timer3, &Timer::tick, this, &Form1Design::Timer3_Timer);
    connect(Mnuversion, &QAction::triggered, this, &Form1Design::Mnuversion_Click);
    connect(Mnuquit, &QAction::triggered, this, &Form1Design::Mnuquit_Click);
}

// Runner k shows frame B only when it shows horse k's frame A itself; anything else, including
// the runner's own first picture, turns into frame A.
void Form1Design::Timer3_Timer() {
    for (const Horse &horse : m_horses) {
        const bool showsFrameA = horse.runner->picture() == horse.frameA->picture();
        horse.runner->setPicture(showsFrameA ? horse.frameB->picture() : horse.frameA->picture());
    }
}

// One dialog at most: while it is open, the menu brings it to the front. A closed one only
// waits for its deferred deletion and is not shown again.
void Form1Design::Mnuversion_Click() {
    if (!m_about || !m_about->isVisible())
        m_about = new frmAbout;
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void Form1Design::Mnuquit_Click() {
    m_desktop.endProgram();
}

} // namespace ui
