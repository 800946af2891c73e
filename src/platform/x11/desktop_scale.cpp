/*
 * Works out the desktop's scale factor from text settings. DesktopScale gathers the environment
 * variable and the display's resource string and hands both to ScaleFromSettings, which parses
 * them through the same strict number reader. A setting that fails to parse counts as absent, so
 * the next source or 1 is used.
 */
#include "platform/x11/desktop_scale.h"

#include <X11/Xresource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace mavu {

namespace {

// A positive finite number, with blanks allowed around it; locale-free.
std::optional<double> PositiveNumber(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  // Blank or empty text gives npos; the minimum turns it into the text's end, keeping the pointer
  // below in range.
  const std::size_t start = std::min(text.size(), text.find_first_not_of(" \t\n\r"));
  double value = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data() + start, end, value);
  if (start == text.size() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

std::optional<double> XftDpi(const char* resources) {
  if (!resources) return std::nullopt;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (!db) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  std::optional<double> dpi;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
    dpi = PositiveNumber(std::string(value.addr, strnlen(value.addr, value.size)));
  XrmDestroyDatabase(db);
  return dpi;
}

}  // namespace

double ScaleFromSettings(const char* gdk_scale, const char* resources) {
  double scale = 1.0;
  if (const auto gdk = gdk_scale ? PositiveNumber(gdk_scale) : std::nullopt) scale = *gdk;
  else if (const auto dpi = XftDpi(resources)) scale = *dpi / 96.0;
  // 140 dpi gives 1.458, times 4 is 5.83, rounded 6, so 1.5. A GDK_SCALE of 0.5 still beats the
  // dpi, then rises to 1.
  return std::clamp(std::round(scale * 4.0) / 4.0, kMinDesktopScale, kMaxDesktopScale);
}

double DesktopScale(Display* display) {
  return ScaleFromSettings(std::getenv("GDK_SCALE"),
                           display ? XResourceManagerString(display) : nullptr);
}

}  // namespace mavu
