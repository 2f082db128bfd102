#pragma once

// Maps the font faces the program names ("Arial", "Open Sans", "MS Shell Dlg 2",
// "Shadows Into Light") to the fonts installed with the system. Safe to call often: the
// substitutions are registered once per process.
void RegisterFontSubstitutions();
