// The dialogs' Japanese font: IPA P Gothic when fontconfig has it, else
// Noto Sans CJK JP. FLTK reads a leading 'I', 'B' or 'P' in a font name as
// italic/bold, so plain faces are registered with a leading blank and the
// bold face with a leading 'B'.
#pragma once

#include <FL/Enumerations.H>

#include <string>

namespace mavu {

inline constexpr int kFormFontSize = 12;

// The family name chosen for the dialogs ("IPAPGothic" or "Noto Sans CJK JP").
const std::string& FormFontFamily();

// Font numbers for the dialogs' plain and bold face; registered on first use.
Fl_Font FormFont();
Fl_Font FormBoldFont();

// Makes FLTK's default face (FL_HELVETICA and its bold) the Japanese face, so
// FLTK's own windows (file choosers) show Japanese file names too.
void UseFormFontAsDefault();

// Whether fontconfig has a face whose family is exactly `family`.
bool FontFamilyInstalled(const std::string& family);

}  // namespace mavu
