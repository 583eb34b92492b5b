#pragma once

#include <string>

// The formula text (without "=") as it reads when copied nRows down and nColumns right:
// relative cell, column and row references move, absolute ($) parts stay, text literals,
// sheet names, function names and defined names are left alone. A reference that would
// leave the sheet becomes "#REF!".
std::string XlsxShiftFormula(const std::string& strFormula, int nRows, int nColumns);
