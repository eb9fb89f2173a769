#include "main_window_design.h"

#include "about_dialog.h"
#include "desktop.h"
#include "identity.h"
#include "language.h"

#include <string>
#include <tuple>

namespace ui {

namespace {

// The design's name of every control: the name() it keeps, which the accessibility tree and the
// tests that find a control by name use. Code refers to each control by its role.
namespace designName {

constexpr const char *window = "Form1";
constexpr const char *turf = "Label1";
constexpr const char *forecastHorseNumbers = "Label2";
constexpr const char *oddsUnits = "Label27";
constexpr const char *balanceCaption = "Label40";
constexpr const char *balance = "Label41";
constexpr const char *balanceUnit = "Label42";
constexpr const char *raceNumberPrefix = "Label43";
constexpr const char *raceNumber = "Label44";
constexpr const char *raceNumberSuffix = "Label45";
constexpr const char *startButton = "Command7";
constexpr const char *nextRaceButton = "Command8";
constexpr const char *redoButton = "Command9";
constexpr const char *gateLine = "Line1";
constexpr std::array<const char *, MainWindowDesign::gateDoorCount> gateDoors{
    "Line2", "Line3", "Line4", "Line5", "Line6"};
constexpr const char *gateTimer = "Timer1";
constexpr const char *runTimer = "Timer2";
constexpr const char *gallopTimer = "Timer3";
constexpr const char *versionMenu = "Mnuversion";
constexpr const char *quitMenu = "Mnuquit";

// Finishing board, 1st to 6th place.
constexpr std::array<const char *, MainWindowDesign::horseCount> placeCaptions{
    "Label52", "Label54", "Label60", "Label61", "Label62", "Label63"};
constexpr std::array<const char *, MainWindowDesign::horseCount> finishingSlots{
    "Label53", "Label55", "Label56", "Label57", "Label58", "Label59"};

struct HorseNames {
    const char *stakeButton;
    const char *stakeCell;
    const char *oddsCell;
    std::array<const char *, MainWindowDesign::tipsterCount> markCells;
    const char *laneTag;
    const char *runner;
    const char *frameA;
    const char *frameB;
};
// Horses 1 to 6; mark cells for tipsters 1 to 4.
constexpr std::array<HorseNames, MainWindowDesign::horseCount> horses{{
    {"Command1",
     "Label34",
     "Label28",
     {"Label3", "Label9", "Label15", "Label21"},
     "Label46",
     "Picture13",
     "Picture1",
     "Picture2"},
    {"Command2",
     "Label35",
     "Label29",
     {"Label4", "Label10", "Label16", "Label22"},
     "Label47",
     "Picture14",
     "Picture3",
     "Picture4"},
    {"Command3",
     "Label36",
     "Label30",
     {"Label5", "Label11", "Label17", "Label23"},
     "Label48",
     "Picture15",
     "Picture5",
     "Picture6"},
    {"Command4",
     "Label37",
     "Label31",
     {"Label6", "Label12", "Label18", "Label24"},
     "Label49",
     "Picture16",
     "Picture7",
     "Picture8"},
    {"Command5",
     "Label38",
     "Label32",
     {"Label7", "Label13", "Label19", "Label25"},
     "Label50",
     "Picture17",
     "Picture9",
     "Picture10"},
    {"Command6",
     "Label39",
     "Label33",
     {"Label8", "Label14", "Label20", "Label26"},
     "Label51",
     "Picture18",
     "Picture11",
     "Picture12"},
}};

} // namespace designName

// Row tops of the forecast table, by horse.
constexpr std::array<int, MainWindowDesign::horseCount> rowTop{120, 360, 720, 960, 1320, 1560};

constexpr std::array<Rgb, MainWindowDesign::horseCount> bracketColors{
    white, black, Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 0}, Rgb{0, 255, 0}};

constexpr std::array<const char16_t *, MainWindowDesign::horseCount> placeTexts{
    trNoop(u"１着"), trNoop(u"２着"), trNoop(u"３着"),
    trNoop(u"４着"), trNoop(u"５着"), trNoop(u"６着")};
// What a reader calls each slot.
constexpr std::array<const char16_t *, MainWindowDesign::horseCount> slotNames{
    trNoop(u"1着"), trNoop(u"2着"), trNoop(u"3着"), trNoop(u"4着"), trNoop(u"5着"), trNoop(u"6着")};

Text digitText(int k) {
    return fromAscii(std::to_string(k));
}

// Parts of the design that an arrangement for a finger moves as one.
constexpr TwipsRect forecastArea{120, 120, 2895, 1695};
constexpr TwipsRect balanceArea{3120, 1080, 2415, 375};
constexpr TwipsRect raceNumberArea{6000, 1080, 1695, 375};
// The turf with its gate, lane tags and runners.
constexpr TwipsRect turfArea{0, 2760, 8175, 5175};
constexpr TwipsRect boardArea{360, 8040, 6975, 375};
// The board's 1st to 3rd and 4th to 6th places, for two rows.
constexpr TwipsRect boardFrontArea{360, 8040, 3375, 375};
constexpr TwipsRect boardBackArea{3960, 8040, 3375, 375};

// Where the design does not fit a phone, the controls go where a thumb can work them: every
// button and menu entry 44 x 44 pixels or more and 8 apart, the menu 24 pixels clear of
// everything else, and no label's middle within a finger's 20 pixels of a button, so that a tap
// on a label never lands on one. Each arrangement fits 320 x 568 or 568 x 260 CSS pixels.
struct At {
    int x, y;
};
struct ThumbRows {
    int menuX, menuY;
    int stakeX, stakeY, stakeCellY;
    At balanceAt, raceNumberAt;
    double balanceScale;
    PixelRect start, next, redo;
    At forecastAt;
    double forecastScale;
    At turfAt;
    double turfScale;
};

Arrangement arranged(Arrangement::Shape shape, int width, int height, const ThumbRows &rows) {
    Arrangement a;
    a.shape = shape;
    a.width = width;
    a.height = height;
    a.places = {
        {designName::versionMenu, {rows.menuX, rows.menuY, 100, 44}},
        {designName::quitMenu, {rows.menuX + 108, rows.menuY, 80, 44}},
        {designName::startButton, rows.start},
        {designName::nextRaceButton, rows.next},
        {designName::redoButton, rows.redo},
    };
    for (int k = 0; k < MainWindowDesign::horseCount; ++k) {
        const int x = rows.stakeX + 52 * k;
        a.places.push_back({designName::horses[k].stakeButton, {x, rows.stakeY, 44, 44}});
        a.places.push_back({designName::horses[k].stakeCell, {x, rows.stakeCellY, 44, 25}});
    }
    a.regions = {
        {balanceArea, rows.balanceAt.x, rows.balanceAt.y, rows.balanceScale},
        {raceNumberArea, rows.raceNumberAt.x, rows.raceNumberAt.y, rows.balanceScale},
        {forecastArea, rows.forecastAt.x, rows.forecastAt.y, rows.forecastScale},
        {turfArea, rows.turfAt.x, rows.turfAt.y, rows.turfScale},
    };
    // A lane tag scaled with the turf would be too small for its number: it keeps a readable
    // size at the start of its lane, clear of the runner.
    const Arrangement::Region &turf = a.regions.back();
    for (int k = 0; k < MainWindowDesign::horseCount; ++k) {
        const PixelRect tag = a.map(turf, {0, 3000 + 840 * k, 375, 375});
        a.places.push_back(
            {designName::horses[k].laneTag, {turf.x, tag.y + tag.height / 2 - 10, 14, 20}});
    }
    return a;
}

std::vector<Arrangement> thumbArrangements() {
    // Portrait: menu, stakes, balance and race number, the buttons beside the forecast, the
    // turf across the screen and the board in one row at the foot.
    Arrangement portrait = arranged(Arrangement::Shape::Portrait, 320, 568,
                                    {.menuX = 8,
                                     .menuY = 4,
                                     .stakeX = 8,
                                     .stakeY = 72,
                                     .stakeCellY = 128,
                                     .balanceAt = {8, 168},
                                     .raceNumberAt = {193, 168},
                                     .balanceScale = 1,
                                     .start = {151, 204, 161, 44},
                                     .next = {151, 256, 161, 44},
                                     .redo = {8, 204, 81, 44},
                                     .forecastAt = {4, 266},
                                     .forecastScale = 0.7,
                                     .turfAt = {12, 352},
                                     .turfScale = 0.565});
    portrait.regions.push_back({boardArea, 8, 548, 0.654});
    portrait.uncovered = {8, 548, 304, 16};
    // Landscape: the stakes and the buttons on the left, the board below them in two rows;
    // the menu, the balance and the race number above the turf on the right.
    Arrangement landscape = arranged(Arrangement::Shape::Landscape, 568, 260,
                                     {.menuX = 376,
                                      .menuY = 4,
                                      .stakeX = 4,
                                      .stakeY = 4,
                                      .stakeCellY = 60,
                                      .balanceAt = {330, 72},
                                      .raceNumberAt = {460, 72},
                                      .balanceScale = 0.75,
                                      .start = {147, 96, 161, 44},
                                      .next = {147, 148, 161, 44},
                                      .redo = {200, 204, 81, 44},
                                      .forecastAt = {4, 100},
                                      .forecastScale = 0.7,
                                      .turfAt = {328, 100},
                                      .turfScale = 0.44});
    landscape.regions.push_back({boardFrontArea, 4, 208, 0.8});
    landscape.regions.push_back({boardBackArea, 4, 232, 0.8});
    landscape.uncovered = {4, 208, 180, 44};
    return {portrait, landscape};
}

} // namespace

MainWindowDesign::MainWindowDesign(Desktop &desktop)
    : Window(desktop, designName::window, Style::Main, 8115, 8460) {
    setCaption(applicationTitle);
    setIcon(iconPicture());
    setScreenPosition({105, 615});
    setBackground(SystemColor::HighlightText);
    versionMenu = addMenuEntry(designName::versionMenu, tr(u"ばあじょん情報"));
    quitMenu = addMenuEntry(designName::quitMenu, tr(u"しゅーりょー"));
    // Creation order is stacking order: the turf at the bottom, then lines and lane tags, the
    // other labels, and the buttons on top. Runners are raised above all in createPictures().
    createTurf();
    createHeadings();
    createBoard();
    createHorseRows();
    createButtons();
    createTimers();
    createPictures();
    connectHandlers();
    setArrangements(thumbArrangements());
}

MainWindowDesign::~MainWindowDesign() = default;

AboutDialog *MainWindowDesign::about() const {
    return m_about && m_about->isOpen() ? m_about.get() : nullptr;
}

Label *MainWindowDesign::addLabel(const char *name, TwipsRect place, FontSize font, Text caption) {
    return add<Label>(name, place, font, std::move(caption), SystemColor::ButtonFace,
                      SystemColor::ButtonText);
}

// The green turf with the starting gate: one closed gate line and five doors, turf green until
// the gate opens.
void MainWindowDesign::createTurf() {
    turf = addLabel(designName::turf, {360, 2760, 7815, 5175}, FontSize::Pt1425);
    turf->setBackColor(turfGreen);
    turf->setBordered(true);
    turf->setDecoration(true);

    gateLine = add<Line>(designName::gateLine, TwipsPoint{1440, 2760}, TwipsPoint{1440, 7920},
                         SystemColor::WindowText);
    for (int i = 0; i < gateDoorCount; ++i) {
        const int y = 3600 + 840 * i;
        gateDoors[i] = add<Line>(designName::gateDoors[i], TwipsPoint{1440, y}, TwipsPoint{2160, y},
                                 turfGreen);
    }
}

// The forecast table's side columns, the balance and the race number.
void MainWindowDesign::createHeadings() {
    forecastHorseNumbers = addLabel(designName::forecastHorseNumbers, {120, 120, 255, 1695},
                                    FontSize::Pt1425, u"1 2 3 4 5 6");
    oddsUnits = addLabel(designName::oddsUnits, {2400, 120, 615, 1695}, FontSize::Pt1425,
                         tr(u"ばいばいばいばいばいばい"));
    balanceCaption = addLabel(designName::balanceCaption, {3120, 1080, 735, 375}, FontSize::Pt1425,
                              tr(u"のこり"));
    balance = addLabel(designName::balance, {3840, 1080, 1095, 375}, FontSize::Pt1425);
    balance->setAlignment(Align::Right);
    balanceUnit =
        addLabel(designName::balanceUnit, {4920, 1080, 615, 375}, FontSize::Pt1425, tr(u"point"));
    raceNumberPrefix =
        addLabel(designName::raceNumberPrefix, {6000, 1080, 375, 375}, FontSize::Pt1575, tr(u"第"));
    raceNumber = addLabel(designName::raceNumber, {6360, 1080, 375, 375}, FontSize::Pt1575, u"1");
    raceNumber->setAlignment(Align::Right);
    raceNumberSuffix = addLabel(designName::raceNumberSuffix, {6720, 1080, 975, 375},
                                FontSize::Pt1575, tr(u"れーす"));

    // The balance and the race number are read with the captions around them, which a reader
    // then passes over; both are news when they change, and where the game stands at the start.
    // Said aloud, the words may read otherwise than shown beside the number.
    for (auto [number, name, unit, words] :
         {std::tuple{balance, tr(u"spoken", u"のこり"), tr(u"spoken", u"point"),
                     std::array{balanceCaption, balanceUnit}},
          std::tuple{raceNumber, tr(u"spoken", u"第"), tr(u"spoken", u"れーす"),
                     std::array{raceNumberPrefix, raceNumberSuffix}}}) {
        number->setAccessibleName(name);
        number->setAccessibleUnit(unit);
        number->setLive(true);
        number->setSaidOnOpening(true);
        for (Label *word : words)
            word->setDecoration(true);
    }
    // One number and one "ばい" a line, spread to stand beside the six rows of cells.
    forecastHorseNumbers->setFittedLines(horseCount);
    oddsUnits->setFittedLines(horseCount);
}

// The finishing board at the foot of the window: a place caption and its slot, 1st to 6th.
void MainWindowDesign::createBoard() {
    for (int p = 0; p < horseCount; ++p) {
        const int x = 360 + 1200 * p;
        Label *caption = addLabel(designName::placeCaptions[p], {x, 8040, 495, 375},
                                  FontSize::Pt1425, tr(placeTexts[p]));
        caption->setOpaque(false);
        Label *slot =
            addLabel(designName::finishingSlots[p], {x + 600, 8040, 375, 375}, FontSize::Pt1425);
        slot->setBordered(true);
        slot->setAlignment(Align::Center);
        slot->setBackColor(slotGrey);
        slot->setAccessibleName(tr(slotNames[p]));
        slot->setLive(true);
        m_slots[p] = slot;
    }
}

// Per horse: the tipsters' mark cells, the odds, the stake cell, the lane tag on the turf and
// the stake button.
void MainWindowDesign::createHorseRows() {
    for (int k = 1; k <= horseCount; ++k) {
        const designName::HorseNames &names = designName::horses[k - 1];
        Horse &horse = m_horses[k - 1];
        horse.bracket = bracketColors[k - 1];

        for (int t = 0; t < tipsterCount; ++t) {
            horse.markCells[t] = addLabel(names.markCells[t],
                                          {480 + 360 * t, rowTop[k - 1], 255, 255}, FontSize::Pt12);
            horse.markCells[t]->setAccessibleName(
                trFormat(u"予想%1$sの%2$s番", {digitText(t + 1), digitText(k)}));
        }
        horse.oddsCell =
            addLabel(names.oddsCell, {1920, rowTop[k - 1], 375, 255}, FontSize::Pt1425);
        horse.oddsCell->setAlignment(Align::Right);
        horse.oddsCell->setAccessibleName(trFormat(u"%s番のオッズ", {digitText(k)}));

        const int stakeX = 3120 + 600 * (k - 1);
        horse.stakeCell =
            addLabel(names.stakeCell, {stakeX, 600, 615, 375}, FontSize::Pt1425, u"0");
        horse.stakeCell->setBordered(true);
        horse.stakeCell->setAlignment(Align::Right);
        horse.stakeCell->setAccessibleName(trFormat(u"%s番の賭け", {digitText(k)}));
        horse.stakeCell->setLive(true);

        horse.laneTag = addLabel(names.laneTag, {0, 3000 + 840 * (k - 1), 375, 375},
                                 FontSize::Pt1425, digitText(k));
        horse.laneTag->setBordered(true);
        horse.laneTag->setAlignment(Align::Center);
        horse.laneTag->setBackColor(horse.bracket);
        if (k == 2)
            horse.laneTag->setForeColor(white);

        horse.stakeButton = add<CommandButton>(names.stakeButton, TwipsRect{stakeX, 120, 615, 375},
                                               FontSize::Pt1425, digitText(k));
        horse.stakeButton->setAccessibleDescription(
            trFormat(u"%s番の馬に1point賭ける", {digitText(k)}));
    }
}

void MainWindowDesign::createButtons() {
    startButton = add<CommandButton>(designName::startButton, TwipsRect{3720, 1560, 2415, 495},
                                     FontSize::Pt1425, tr(u"れーすすたーと！"));
    nextRaceButton =
        add<CommandButton>(designName::nextRaceButton, TwipsRect{3720, 2040, 2415, 495},
                           FontSize::Pt1425, tr(u"つぎのれーすへ"));
    nextRaceButton->setEnabled(false);
    redoButton = add<CommandButton>(designName::redoButton, TwipsRect{6840, 480, 1215, 495},
                                    FontSize::Default, tr(u"BETやり直し"));
    redoButton->setEnabled(false);
}

void MainWindowDesign::createTimers() {
    gateTimer = addTimer(designName::gateTimer, 1500);
    runTimer = addTimer(designName::runTimer, 1);
    gallopTimer = addTimer(designName::gallopTimer, 200);
}

void MainWindowDesign::createPictures() {
    for (int k = 1; k <= horseCount; ++k) {
        const designName::HorseNames &names = designName::horses[k - 1];
        Horse &horse = m_horses[k - 1];
        const TwipsRect framePlace{120 + 480 * (k - 1), 1920, 870, 615};

        horse.frameA = add<PictureBox>(names.frameA, framePlace, framePicture(k, Frame::A));
        horse.frameB = add<PictureBox>(names.frameB, framePlace, framePicture(k, Frame::B));
        horse.frameA->setVisible(false);
        horse.frameB->setVisible(false);

        // The runner's own first picture: equal in pixels to frame A, but not frame A itself.
        horse.runner = add<PictureBox>(names.runner, TwipsRect{480, 2880 + 840 * (k - 1), 870, 615},
                                       framePicture(k, Frame::A));
        horse.runner->setAccessibleName(trFormat(u"%s番の馬", {digitText(k)}));
    }
    // Runners and buttons lie above everything else.
    for (const Horse &horse : m_horses)
        raise(horse.runner);
    for (const Horse &horse : m_horses)
        raise(horse.stakeButton);
    for (CommandButton *button : {startButton, nextRaceButton, redoButton})
        raise(button);

    std::vector<Control *> tabOrder;
    for (const Horse &horse : m_horses)
        tabOrder.push_back(horse.runner);
    for (const Horse &horse : m_horses)
        tabOrder.push_back(horse.stakeButton);
    tabOrder.insert(tabOrder.end(), {startButton, nextRaceButton, redoButton});
    setTabOrder(std::move(tabOrder));
}

void MainWindowDesign::connectHandlers() {
    for (int k = 1; k <= horseCount; ++k) {
        m_horses[k - 1].stakeButton->onClick = [this, k] {
            stakeClicked(k);
        };
    }
    startButton->onClick = [this] {
        startClicked();
    };
    nextRaceButton->onClick = [this] {
        nextRaceClicked();
    };
    redoButton->onClick = [this] {
        redoClicked();
    };
    gateTimer->onTick = [this] {
        gateTicked();
    };
    runTimer->onTick = [this] {
        runTicked();
    };
    gallopTimer->onTick = [this] {
        gallopTicked();
    };
    versionMenu->onClick = [this] {
        versionMenuClicked();
    };
    quitMenu->onClick = [this] {
        quitMenuClicked();
    };
}

// Runner k shows frame B only when it shows horse k's frame A itself; anything else, including
// the runner's own first picture, turns into frame A.
void MainWindowDesign::gallopTicked() {
    for (const Horse &horse : m_horses) {
        const bool showsFrameA = horse.runner->picture() == horse.frameA->picture();
        horse.runner->setPicture(showsFrameA ? horse.frameB->picture() : horse.frameA->picture());
    }
}

// One dialog at most: while it is open, the menu brings it to the front. A closed one is
// replaced, here, outside any of its own handlers.
void MainWindowDesign::versionMenuClicked() {
    if (!about())
        m_about = std::make_unique<AboutDialog>(desktop());
    desktop().show(*m_about);
}

void MainWindowDesign::quitMenuClicked() {
    desktop().endProgram();
}

} // namespace ui
