/*
 * Picks one font family through fontconfig and hands it to FLTK under two numbers of its own, or
 * in place of Helvetica. The family, its prefixed names and the registration are function-local
 * statics, each built on first use and then kept.
 */
#include "dialog/dialog_fonts.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

namespace mavu {

namespace {

// Bold sits one above plain, the same step as FLTK's FL_BOLD.
constexpr Fl_Font kPlainSlot = FL_FREE_FONT;
constexpr Fl_Font kBoldSlot = FL_FREE_FONT + 1;

// FLTK keeps the name pointers it is given, so the names live as long as the program.
const std::string& PlainName() {
  static const std::string name = " " + FormFontFamily();
  return name;
}

const std::string& BoldName() {
  static const std::string name = "B" + FormFontFamily();
  return name;
}

void RegisterOnce() {
  // The static's initialiser runs once, so later calls to FormFont or FormBoldFont register
  // nothing.
  static const bool done = [] {
    Fl::set_font(kPlainSlot, PlainName().c_str());
    Fl::set_font(kBoldSlot, BoldName().c_str());
    return true;
  }();
  (void)done;
}

}  // namespace

bool FontFamilyInstalled(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Listing returns only fonts that match the pattern, whereas fontconfig's matching would offer a
  // substitute and make every family look installed.
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

const std::string& FormFontFamily() {
  // Asked once a run; the fallback name is used without a check that it is installed.
  static const std::string family =
      FontFamilyInstalled("IPAPGothic") ? "IPAPGothic" : "Noto Sans CJK JP";
  return family;
}

Fl_Font FormFont() {
  RegisterOnce();
  return kPlainSlot;
}

Fl_Font FormBoldFont() {
  RegisterOnce();
  return kBoldSlot;
}

void UseFormFontAsDefault() {
  Fl::set_font(FL_HELVETICA, PlainName().c_str());
  Fl::set_font(FL_HELVETICA_BOLD, BoldName().c_str());
}

}  // namespace mavu
