/*
 * Builds a window for betting on a six-horse race, mostly by running tables of positions, captions
 * and member pointers through loops. The constructor makes the controls first, then the pictures,
 * then connects the handlers, and each step relies on pointers stored earlier. Per-horse controls
 * are kept twice, under their numbered members and in m_horses, and both hold the same pointer.
 * Button clicks and two of the timers go on to handlers a derived class supplies, while the gallop
 * and the menu are dealt with here.
 */
#include "form1_design.h"

#include "desktop.h"
#include "frm_about.h"
#include "identity.h"

#include <string>

namespace ui {

namespace {

using LabelMember = Label *Form1Design::*;

// The member pointer tells createControls() which field receives the label, while number only
// builds its name. Nothing ties the two together, so a changed row must keep them in step.
struct LabelRow {
    LabelMember label;
    int number;
    TwipsRect place;
    const char16_t *caption;
    FontSize font;
    Align align = Align::Left;
};

// Row tops of the forecast table, by horse.
constexpr std::array<int, 6> rowTop{120, 360, 720, 960, 1320, 1560};

// createControls() gives horse 2 white tag text because of the black at index 1, so reordering
// these colours means moving that test too.
constexpr std::array<Rgb, 6> bracketColors{
    white, black, Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 0}, Rgb{0, 255, 0}};

// The labels that are not one of a per-horse set, in stacking order above the turf.
const LabelRow plainLabels[] = {
    {&Form1Design::Label2, 2, {120, 120, 255, 1695}, u"1 2 3 4 5 6", FontSize::Pt1425},
    {&Form1Design::Label27,
     27,
     {2400, 120, 615, 1695},
     u"ばいばいばいばいばいばい",
     FontSize::Pt1425},
    {&Form1Design::Label40, 40, {3120, 1080, 735, 375}, u"のこり", FontSize::Pt1425},
    {&Form1Design::Label41, 41, {3840, 1080, 1095, 375}, u"", FontSize::Pt1425, Align::Right},
    {&Form1Design::Label42, 42, {4920, 1080, 615, 375}, u"point", FontSize::Pt1425},
    {&Form1Design::Label43, 43, {6000, 1080, 375, 375}, u"第", FontSize::Pt1575},
    {&Form1Design::Label44, 44, {6360, 1080, 375, 375}, u"1", FontSize::Pt1575, Align::Right},
    {&Form1Design::Label45, 45, {6720, 1080, 975, 375}, u"れーす", FontSize::Pt1575},
};

// Finishing board: place caption and slot, 1st to 6th.
struct BoardRow {
    LabelMember caption;
    int captionNumber;
    const char16_t *text;
    LabelMember slot;
    int slotNumber;
};
// Kept as a table because the numbers follow no single step: second place pairs caption 54 with
// slot 55, third pairs 60 with 56.
const BoardRow board[] = {
    {&Form1Design::Label52, 52, u"１着", &Form1Design::Label53, 53},
    {&Form1Design::Label54, 54, u"２着", &Form1Design::Label55, 55},
    {&Form1Design::Label60, 60, u"３着", &Form1Design::Label56, 56},
    {&Form1Design::Label61, 61, u"４着", &Form1Design::Label57, 57},
    {&Form1Design::Label62, 62, u"５着", &Form1Design::Label58, 58},
    {&Form1Design::Label63, 63, u"６着", &Form1Design::Label59, 59},
};

// Row k - 1 names the members for horse k. The control numbers are computed separately in
// createControls() and createPictures(), so a row and those formulas must agree: the third mark
// cell of horse 3 is Label17 here and 3 + 6 * 2 + 2 = 17 there.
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

std::string numbered(const char *kind, int number) {
    return kind + std::to_string(number);
}

Text digitText(int k) {
    return fromAscii(std::to_string(k));
}

} // namespace

// createPictures() raises buttons that createControls() made, and connectHandlers() dereferences
// the menu entries and the controls, so this order matters. The click and race handlers are pure
// virtual here, so no event may reach them until the derived object is constructed.
Form1Design::Form1Design(Desktop &desktop)
    : Window(desktop, "Form1", Style::Main, 8115, 8460) {
    setCaption(applicationTitle);
    setIcon(iconPicture());
    setScreenPosition({105, 615});
    setBackground(SystemColor::HighlightText);
    Mnuversion = addMenuEntry("Mnuversion", u"ばあじょん情報");
    Mnuquit = addMenuEntry("Mnuquit", u"しゅーりょー");
    createControls();
    createPictures();
    connectHandlers();
}

// Defined here, where frmAbout is a complete type; the header only declares it, and the unique_ptr
// could not delete it there.
Form1Design::~Form1Design() = default;

// A closed dialog stays in m_about until the next one replaces it, so callers get null both before
// the first showing and after a close.
frmAbout *Form1Design::about() const {
    return m_about && m_about->isOpen() ? m_about.get() : nullptr;
}

Label *Form1Design::addLabel(int number, TwipsRect place, FontSize font, Text caption) {
    return add<Label>(numbered("Label", number), place, font, std::move(caption),
                      SystemColor::ButtonFace, SystemColor::ButtonText);
}

// Creation order is stacking order: the turf at the bottom, then lines and lane tags, the other
// labels, and the buttons on top. Runners are raised above all in createPictures().
void Form1Design::createControls() {
    Label1 = addLabel(1, {360, 2760, 7815, 5175}, FontSize::Pt1425);
    Label1->setBackColor(turfGreen);
    Label1->setBordered(true);
    Label1->setDecoration(true);

    Line1 =
        add<Line>("Line1", TwipsPoint{1440, 2760}, TwipsPoint{1440, 7920}, SystemColor::WindowText);
    Line **const doorMembers[] = {&Line2, &Line3, &Line4, &Line5, &Line6};
    for (int i = 0; i < 5; ++i) {
        // 840 is the lane height that lane tags and runners also step by, giving doors at 3600,
        // 4440, 5280, 6120 and 6960. They are drawn in the turf's own green, so they do not stand
        // out until recoloured.
        const int y = 3600 + 840 * i;
        *doorMembers[i] =
            add<Line>(numbered("Line", i + 2), TwipsPoint{1440, y}, TwipsPoint{2160, y}, turfGreen);
    }

    for (const LabelRow &row : plainLabels) {
        Label *label = addLabel(row.number, row.place, row.font, row.caption);
        label->setAlignment(row.align);
        this->*row.label = label;
    }
    Label41->setLive(true);
    // One number and one "ばい" a line, spread to stand beside the six rows of cells.
    Label2->setFittedLines(6);
    Label27->setFittedLines(6);

    for (int p = 0; p < 6; ++p) {
        // For p = 5, x is 6360 and the slot starts at 6960, leaving 105 twips after the 495 wide
        // caption.
        const int x = 360 + 1200 * p;
        Label *caption =
            addLabel(board[p].captionNumber, {x, 8040, 495, 375}, FontSize::Pt1425, board[p].text);
        caption->setOpaque(false);
        Label *slot = addLabel(board[p].slotNumber, {x + 600, 8040, 375, 375}, FontSize::Pt1425);
        slot->setBordered(true);
        slot->setAlignment(Align::Center);
        slot->setBackColor(slotGrey);
        slot->setAccessibleName(digitText(p + 1) + u"着");
        slot->setLive(true);
        this->*board[p].caption = caption;
        this->*board[p].slot = slot;
        m_slots[p] = slot;
    }

    for (int k = 1; k <= 6; ++k) {
        const HorseRow &row = horseRows[k - 1];
        Horse &horse = m_horses[k - 1];
        horse.bracket = bracketColors[k - 1];

        for (int t = 0; t < 4; ++t) {
            // Numbers run down the horses before moving to the next column. For k = 3 and t = 2
            // this is Label17, at x 1200 and y 720.
            horse.markCells[t] = addLabel(3 + 6 * t + (k - 1),
                                          {480 + 360 * t, rowTop[k - 1], 255, 255}, FontSize::Pt12);
            horse.markCells[t]->setAccessibleName(u"予想" + digitText(t + 1) + u"の" +
                                                  digitText(k) + u"番");
            this->*row.markCells[t] = horse.markCells[t];
        }
        horse.oddsCell = addLabel(27 + k, {1920, rowTop[k - 1], 375, 255}, FontSize::Pt1425);
        horse.oddsCell->setAlignment(Align::Right);
        horse.oddsCell->setAccessibleName(digitText(k) + u"番のオッズ");

        // Cells are 615 wide but step by 600, so neighbours overlap by 15 twips and leave no gap
        // between their borders. The stake button reuses this x, so it stands directly above its
        // cell.
        const int stakeX = 3120 + 600 * (k - 1);
        horse.stakeCell = addLabel(33 + k, {stakeX, 600, 615, 375}, FontSize::Pt1425, u"0");
        horse.stakeCell->setBordered(true);
        horse.stakeCell->setAlignment(Align::Right);
        horse.stakeCell->setAccessibleName(digitText(k) + u"番の賭け");
        horse.stakeCell->setLive(true);

        // Each tag starts 120 twips below the top of its runner, which createPictures() places at
        // 2880 + 840 * (k - 1); change both together.
        horse.laneTag =
            addLabel(45 + k, {0, 3000 + 840 * (k - 1), 375, 375}, FontSize::Pt1425, digitText(k));
        horse.laneTag->setBordered(true);
        horse.laneTag->setAlignment(Align::Center);
        horse.laneTag->setBackColor(horse.bracket);
        if (k == 2)
            horse.laneTag->setForeColor(white);

        horse.stakeButton =
            add<CommandButton>(numbered("Command", k), TwipsRect{stakeX, 120, 615, 375},
                               FontSize::Pt1425, digitText(k));

        this->*row.oddsCell = horse.oddsCell;
        this->*row.stakeCell = horse.stakeCell;
        this->*row.laneTag = horse.laneTag;
        this->*row.stakeButton = horse.stakeButton;
    }

    Command7 = add<CommandButton>("Command7", TwipsRect{3720, 1560, 2415, 495}, FontSize::Pt1425,
                                  u"れーすすたーと！");
    Command8 = add<CommandButton>("Command8", TwipsRect{3720, 2040, 2415, 495}, FontSize::Pt1425,
                                  u"つぎのれーすへ");
    // Starts disabled, as Command9 does; nothing in this class enables either, so that is left to
    // the derived class.
    Command8->setEnabled(false);
    Command9 = add<CommandButton>("Command9", TwipsRect{6840, 480, 1215, 495}, FontSize::Default,
                                  u"BETやり直し");
    Command9->setEnabled(false);

    Timer1 = addTimer("Timer1", 1500);
    Timer2 = addTimer("Timer2", 1);
    Timer3 = addTimer("Timer3", 200);
}

// Must run after createControls(), whose buttons it raises and puts in the tab order. Frames take
// numbers 2k - 1 and 2k and the runner 12 + k, so horse 4 gets Picture7, Picture8 and Picture16.
void Form1Design::createPictures() {
    for (int k = 1; k <= 6; ++k) {
        const HorseRow &row = horseRows[k - 1];
        Horse &horse = m_horses[k - 1];
        const TwipsRect framePlace{120 + 480 * (k - 1), 1920, 870, 615};

        horse.frameA =
            add<PictureBox>(numbered("Picture", 2 * k - 1), framePlace, framePicture(k, Frame::A));
        horse.frameB =
            add<PictureBox>(numbered("Picture", 2 * k), framePlace, framePicture(k, Frame::B));
        // The frame boxes are hidden because they serve as stores for the two pictures that
        // Timer3_Timer() hands to the runner.
        horse.frameA->setVisible(false);
        horse.frameB->setVisible(false);

        // The runner's own first picture: equal in pixels to frame A, but not frame A itself.
        horse.runner = add<PictureBox>(numbered("Picture", 12 + k),
                                       TwipsRect{480, 2880 + 840 * (k - 1), 870, 615},
                                       framePicture(k, Frame::A));
        horse.runner->setAccessibleName(digitText(k) + u"番の馬");

        this->*row.frameA = horse.frameA;
        this->*row.frameB = horse.frameB;
        this->*row.runner = horse.runner;
    }
    // Runners and buttons lie above everything else.
    for (const Horse &horse : m_horses)
        raise(horse.runner);
    for (const Horse &horse : m_horses)
        raise(horse.stakeButton);
    for (CommandButton *button : {Command7, Command8, Command9})
        raise(button);

    // Runners come before the buttons. Picture13 to Picture18 are null until the first loop above
    // has stored them, so this call cannot move ahead of it.
    setTabOrder({Picture13, Picture14, Picture15, Picture16, Picture17, Picture18, Command1,
                 Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9});
}

// The virtual handlers are looked up when an event arrives, not when the lambda is made, so the
// derived overrides run even though the base constructor connects them.
void Form1Design::connectHandlers() {
    Command1->onClick = [this] {
        Command1_Click();
    };
    Command2->onClick = [this] {
        Command2_Click();
    };
    Command3->onClick = [this] {
        Command3_Click();
    };
    Command4->onClick = [this] {
        Command4_Click();
    };
    Command5->onClick = [this] {
        Command5_Click();
    };
    Command6->onClick = [this] {
        Command6_Click();
    };
    Command7->onClick = [this] {
        Command7_Click();
    };
    Command8->onClick = [this] {
        Command8_Click();
    };
    Command9->onClick = [this] {
        Command9_Click();
    };
    Timer1->onTick = [this] {
        Timer1_Timer();
    };
    Timer2->onTick = [this] {
        Timer2_Timer();
    };
    Timer3->onTick = [this] {
        Timer3_Timer();
    };
    Mnuversion->onClick = [this] {
        Mnuversion_Click();
    };
    Mnuquit->onClick = [this] {
        Mnuquit_Click();
    };
}

// Runner k shows frame B only when it shows horse k's frame A itself; anything else, including
// the runner's own first picture, turns into frame A.
void Form1Design::Timer3_Timer() {
    for (const Horse &horse : m_horses) {
        // Reads the state from the runner itself, so no phase has to be kept. From the start a
        // runner goes from its own picture to frame A, then B, then A again.
        const bool showsFrameA = horse.runner->picture() == horse.frameA->picture();
        horse.runner->setPicture(showsFrameA ? horse.frameB->picture() : horse.frameA->picture());
    }
}

// One dialog at most: while it is open, the menu brings it to the front. A closed one is
// replaced, here, outside any of its own handlers.
void Form1Design::Mnuversion_Click() {
    // about() is null for a missing and for a closed dialog alike. The assignment builds the new
    // dialog first and then destroys the closed one.
    if (!about())
        m_about = std::make_unique<frmAbout>(desktop());
    desktop().show(*m_about);
}

// endProgram() only arranges the exit, which follows once this handler has returned, so the menu
// click unwinds normally.
void Form1Design::Mnuquit_Click() {
    desktop().endProgram();
}

} // namespace ui
