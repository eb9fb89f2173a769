#pragma once

#include "form1_design.h"

namespace rules {
class RandomSource;
}

// The main window's code-behind: what the buttons and the race timers do. The game's state is
// what the window shows, and every rule reads it back from there.
class Form1 final : public ui::Form1Design {
public:
    Form1(ui::Desktop &desktop, rules::RandomSource &random);

protected:
    void Command1_Click() override { stakeOn(1); }
    void Command2_Click() override { stakeOn(2); }
    void Command3_Click() override { stakeOn(3); }
    void Command4_Click() override { stakeOn(4); }
    void Command5_Click() override { stakeOn(5); }
    void Command6_Click() override { stakeOn(6); }
    void Command7_Click() override;
    void Command8_Click() override;
    void Command9_Click() override;
    void Timer1_Timer() override;
    void Timer2_Timer() override;
    void Form_Unload() override;

private:
    void Form_Load();
    void forecastDraw();
    void stakeOn(int k);
    void settleRace();

    rules::RandomSource &m_random;
};
