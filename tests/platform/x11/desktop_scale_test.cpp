// The desktop's scale factor from GDK_SCALE and the Xft.dpi resource.
#include <gtest/gtest.h>

#include "platform/x11/desktop_scale.h"

namespace mavu {
namespace {

TEST(DesktopScale, ComesFromGdkScaleElseXftDpiRoundedToAQuarterWithinOneToFour) {
  struct Case { const char* gdk_scale; const char* resources; double scale; };
  const Case cases[] = {
      {nullptr, nullptr, 1.0},
      {nullptr, "Xft.dpi:\t192\n", 2.0},
      {nullptr, "Xft.antialias: 1\nXft.dpi: 96\nXft.hinting: 1\n", 1.0},
      {nullptr, "Xft.dpi: 120\n", 1.25},
      {nullptr, "Xft.dpi: 144.0\n", 1.5},
      {nullptr, "Xft.dpi: 110\n", 1.25},  // 1.146 is nearest to 1.25
      {nullptr, "Xft.dpi: 100\n", 1.0},
      {nullptr, "Xft.dpi: 72\n", 1.0},    // never below the layouts' own size
      {nullptr, "Xft.dpi: 960\n", 4.0},
      {nullptr, "*dpi: 192\n", 2.0},      // a wildcard entry names Xft.dpi too
      {nullptr, "Xcursor.size: 48\n", 1.0},
      {nullptr, "Xft.dpi: lots\n", 1.0},
      {nullptr, "Xft.dpi: 0\n", 1.0},
      {nullptr, "Xft.dpi: -192\n", 1.0},
      {nullptr, "Xft.dpi: 192dpi\n", 1.0},
      {nullptr, "", 1.0},
      {"2", "Xft.dpi: 96\n", 2.0},        // GDK_SCALE wins
      {"1", "Xft.dpi: 192\n", 1.0},
      {"1.5", nullptr, 1.5},
      {" 3 ", nullptr, 3.0},
      {"8", nullptr, 4.0},
      {"0", "Xft.dpi: 192\n", 2.0},       // not a usable factor: Xft.dpi decides
      {"", "Xft.dpi: 144\n", 1.5},
      {"two", nullptr, 1.0},
      {"nan", nullptr, 1.0},
      {"inf", nullptr, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleFromSettings(c.gdk_scale, c.resources), c.scale)
        << (c.gdk_scale ? c.gdk_scale : "(unset)") << " / " << (c.resources ? c.resources : "(none)");
  }
}

}  // namespace
}  // namespace mavu
