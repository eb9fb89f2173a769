#pragma once

#include "form1_design.h"

// The main window as designed, before any handler has run: no button or timer does anything.
class DesignOnly final : public ui::Form1Design {
public:
    using Form1Design::Form1Design;

protected:
    void Command1_Click() override {}
    void Command2_Click() override {}
    void Command3_Click() override {}
    void Command4_Click() override {}
    void Command5_Click() override {}
    void Command6_Click() override {}
    void Command7_Click() override {}
    void Command8_Click() override {}
    void Command9_Click() override {}
    void Timer1_Timer() override {}
    void Timer2_Timer() override {}
};
