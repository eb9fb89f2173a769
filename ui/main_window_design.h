#pragma once

#include "window.h"

#include <array>
#include <memory>

namespace ui {

class AboutDialog;

// The main window as designed: every control in its design state, the gallop and the menu.
// The game's code-behind derives from it and supplies the button and race handlers.
class MainWindowDesign : public Window {
public:
    static constexpr int horseCount = 6;
    static constexpr int tipsterCount = 4;
    static constexpr int gateDoorCount = 5;

    // Everything that belongs to horse k, so a rule for "horse k" is written once.
    struct Horse {
        CommandButton *stakeButton;
        Label *stakeCell;
        Label *oddsCell;
        std::array<Label *, tipsterCount> markCells;
        Label *laneTag;
        PictureBox *runner;
        PictureBox *frameA;
        PictureBox *frameB;
        Rgb bracket;
    };

    explicit MainWindowDesign(Desktop &desktop);
    ~MainWindowDesign() override;

    // k = 1..6.
    const Horse &horse(int k) const { return m_horses.at(k - 1); }
    // 1st to 6th place.
    const std::array<Label *, horseCount> &finishingSlots() const { return m_slots; }
    // The version dialog while it is open, else null.
    AboutDialog *about() const;

    Label *turf{};
    Label *forecastHorseNumbers{};
    Label *oddsUnits{};
    Label *balanceCaption{};
    Label *balance{};
    Label *balanceUnit{};
    Label *raceNumberPrefix{};
    Label *raceNumber{};
    Label *raceNumberSuffix{};
    CommandButton *startButton{};
    CommandButton *nextRaceButton{};
    CommandButton *redoButton{};
    Line *gateLine{};
    std::array<Line *, gateDoorCount> gateDoors{};
    Timer *gateTimer{};
    Timer *runTimer{};
    Timer *gallopTimer{};
    MenuEntry *versionMenu{};
    MenuEntry *quitMenu{};

protected:
    virtual void stakeClicked(int k) = 0;
    virtual void startClicked() = 0;
    virtual void nextRaceClicked() = 0;
    virtual void redoClicked() = 0;
    virtual void gateTicked() = 0;
    virtual void runTicked() = 0;
    void gallopTicked();
    void versionMenuClicked();
    void quitMenuClicked();

private:
    Label *addLabel(const char *name, TwipsRect place, FontSize font, Text caption = {});
    void createTurf();
    void createHeadings();
    void createBoard();
    void createHorseRows();
    void createButtons();
    void createTimers();
    void createPictures();
    void connectHandlers();

    std::array<Horse, horseCount> m_horses{};
    std::array<Label *, horseCount> m_slots{};
    // The last version dialog made; once closed it is only replaced by the next one.
    std::unique_ptr<AboutDialog> m_about;
};

} // namespace ui
