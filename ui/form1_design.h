#pragma once

#include "window.h"

#include <array>
#include <memory>

namespace ui {

class frmAbout;

// The main window as designed: every control in its design state, the gallop and the menu.
// The game's code-behind derives from it and supplies the button and race handlers.
class Form1Design : public Window {
public:
    // Everything that belongs to horse k, so a rule for "horse k" is written once.
    struct Horse {
        CommandButton *stakeButton;
        Label *stakeCell;
        Label *oddsCell;
        std::array<Label *, 4> markCells;
        Label *laneTag;
        PictureBox *runner;
        PictureBox *frameA;
        PictureBox *frameB;
        Rgb bracket;
    };

    explicit Form1Design(Desktop &desktop);
    ~Form1Design() override;

    // k = 1..6.
    const Horse &horse(int k) const { return m_horses.at(k - 1); }
    // 1st to 6th place.
    const std::array<Label *, 6> &finishingSlots() const { return m_slots; }
    // The version dialog while it is open, else null.
    frmAbout *about() const;

    Label *Label1{}, *Label2{}, *Label3{}, *Label4{}, *Label5{}, *Label6{}, *Label7{}, *Label8{},
        *Label9{}, *Label10{}, *Label11{}, *Label12{}, *Label13{}, *Label14{}, *Label15{},
        *Label16{}, *Label17{}, *Label18{}, *Label19{}, *Label20{}, *Label21{}, *Label22{},
        *Label23{}, *Label24{}, *Label25{}, *Label26{}, *Label27{}, *Label28{}, *Label29{},
        *Label30{}, *Label31{}, *Label32{}, *Label33{}, *Label34{}, *Label35{}, *Label36{},
        *Label37{}, *Label38{}, *Label39{}, *Label40{}, *Label41{}, *Label42{}, *Label43{},
        *Label44{}, *Label45{}, *Label46{}, *Label47{}, *Label48{}, *Label49{}, *Label50{},
        *Label51{}, *Label52{}, *Label53{}, *Label54{}, *Label55{}, *Label56{}, *Label57{},
        *Label58{}, *Label59{}, *Label60{}, *Label61{}, *Label62{}, *Label63{};
    CommandButton *Command1{}, *Command2{}, *Command3{}, *Command4{}, *Command5{}, *Command6{},
        *Command7{}, *Command8{}, *Command9{};
    PictureBox *Picture1{}, *Picture2{}, *Picture3{}, *Picture4{}, *Picture5{}, *Picture6{},
        *Picture7{}, *Picture8{}, *Picture9{}, *Picture10{}, *Picture11{}, *Picture12{},
        *Picture13{}, *Picture14{}, *Picture15{}, *Picture16{}, *Picture17{}, *Picture18{};
    Line *Line1{}, *Line2{}, *Line3{}, *Line4{}, *Line5{}, *Line6{};
    Timer *Timer1{}, *Timer2{}, *Timer3{};
    MenuEntry *Mnuversion{}, *Mnuquit{};

protected:
    virtual void Command1_Click() = 0;
    virtual void Command2_Click() = 0;
    virtual void Command3_Click() = 0;
    virtual void Command4_Click() = 0;
    virtual void Command5_Click() = 0;
    virtual void Command6_Click() = 0;
    virtual void Command7_Click() = 0;
    virtual void Command8_Click() = 0;
    virtual void Command9_Click() = 0;
    virtual void Timer1_Timer() = 0;
    virtual void Timer2_Timer() = 0;
    void Timer3_Timer();
    void Mnuversion_Click();
    void Mnuquit_Click();

private:
    Label *addLabel(int number, TwipsRect place, FontSize font, Text caption = {});
    void createControls();
    void createPictures();
    void connectHandlers();

    std::array<Horse, 6> m_horses{};
    std::array<Label *, 6> m_slots{};
    // The last version dialog made; once closed it is only replaced by the next one.
    std::unique_ptr<frmAbout> m_about;
};

} // namespace ui
