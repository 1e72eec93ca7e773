#pragma once

class frmMain;

// The Delete buttons of the four relation lists.
void cPDelete_Click(frmMain& main);
void cBDelete_Click(frmMain& main);
void cCDelete_Click(frmMain& main);
void cHDelete_Click(frmMain& main);
