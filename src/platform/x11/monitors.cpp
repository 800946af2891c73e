/*
 * Finds the monitor layout and watches it for changes. QueryMonitors feeds the lists of both
 * extensions and the root window's current size to ChooseMonitors, which clips them, drops
 * duplicates, compares the area each list covers and puts the primary first. The result holds at
 * least one monitor, with exactly one marked primary. MonitorWatch runs the same query again on
 * RandR events and compares it with the layout it was given.
 */
#include "platform/x11/monitors.h"

#include <FL/Fl.H>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace mavu {
namespace {

// The far edges are taken before the corner moves, so a part cut off at the left or top shortens
// the size: x -100 with width 500 becomes x 0 with width 400. A monitor wholly off the screen ends
// with a width or height of 0, which Distinct skips.
Monitor ClippedToScreen(Monitor m, int screen_width, int screen_height) {
  const int right = std::min(m.x + m.width, screen_width);
  const int bottom = std::min(m.y + m.height, screen_height);
  m.x = std::max(m.x, 0);
  m.y = std::max(m.y, 0);
  m.width = std::max(right - m.x, 0);
  m.height = std::max(bottom - m.y, 0);
  return m;
}

bool SamePlace(const Monitor& a, const Monitor& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The monitors inside the screen, each place once.
std::vector<Monitor> Distinct(std::span<const Monitor> monitors, int screen_width, int screen_height) {
  std::vector<Monitor> out;
  for (const Monitor& m : monitors) {
    const Monitor c = ClippedToScreen(m, screen_width, screen_height);
    if (c.width == 0 || c.height == 0) continue;
    // Places are compared after clipping, so monitors that differ only off the screen count as
    // one. The first one stays and takes over the primary mark of a later duplicate.
    const auto same = std::find_if(out.begin(), out.end(), [&](const Monitor& o) { return SamePlace(o, c); });
    if (same == out.end())
      out.push_back(c);
    else
      same->primary = same->primary || c.primary;
  }
  return out;
}

// Pixels of the screen that at least one monitor shows (monitors may
// overlap), counted over the grid their edges make.
long long CoveredArea(const std::vector<Monitor>& monitors) {
  std::vector<int> xs, ys;
  for (const Monitor& m : monitors) {
    xs.insert(xs.end(), {m.x, m.x + m.width});
    ys.insert(ys.end(), {m.y, m.y + m.height});
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  long long area = 0;
  // No monitor edge runs through a cell between neighbouring edges, so each cell is wholly shown
  // or not at all. Two 100x100 monitors at x 0 and 50 give the edges 0, 50, 100, 150 and an area
  // of 15000, not 20000. Repeated edges make cells of size 0, which add nothing; an empty list
  // gives 0.
  for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      const bool shown = std::any_of(monitors.begin(), monitors.end(), [&](const Monitor& m) {
        return m.x <= xs[i] && xs[i + 1] <= m.x + m.width && m.y <= ys[j] && ys[j + 1] <= m.y + m.height;
      });
      if (shown) area += static_cast<long long>(xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
    }
  return area;
}

// Needs a non-empty list, since it ends by writing to the front element.
void PrimaryFirst(std::vector<Monitor>& monitors) {
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  if (primary == monitors.end())
    primary = std::find_if(monitors.begin(), monitors.end(),
                           [](const Monitor& m) { return m.x == 0 && m.y == 0; });
  if (primary == monitors.end()) primary = monitors.begin();
  // Moves the primary to the front and shifts those before it by one, keeping their order: A B C
  // with C primary becomes C A B.
  std::rotate(monitors.begin(), primary, primary + 1);
  // Several monitors may carry the mark, or none when a fallback was taken; clearing them all
  // first leaves exactly one.
  for (Monitor& m : monitors) m.primary = false;
  monitors.front().primary = true;
}

}  // namespace

std::vector<Monitor> ChooseMonitors(std::span<const Monitor> randr, std::span<const Monitor> xinerama,
                                    int screen_width, int screen_height) {
  std::vector<Monitor> chosen = Distinct(randr, screen_width, screen_height);
  std::vector<Monitor> heads = Distinct(xinerama, screen_width, screen_height);
  // Xinerama knows no primary: RandR's stays primary where a head lies on it.
  for (Monitor& m : heads)
    m.primary = std::any_of(chosen.begin(), chosen.end(),
                            [&](const Monitor& r) { return r.primary && SamePlace(r, m); });
  const long long chosen_area = CoveredArea(chosen), heads_area = CoveredArea(heads);
  if (heads_area > chosen_area || (heads_area == chosen_area && heads.size() > chosen.size()))
    chosen = std::move(heads);
  // Must come before PrimaryFirst, which cannot take an empty list.
  if (chosen.empty()) chosen.push_back({0, 0, screen_width, screen_height, true});
  PrimaryFirst(chosen);
  return chosen;
}

namespace {

// An empty list means RandR is absent, older than 1.5 or reports nothing; ChooseMonitors then
// falls back on Xinerama's heads or the whole screen.
std::vector<Monitor> RandrMonitors(Display* display) {
  std::vector<Monitor> out;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base) ||
      !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5))
    return out;
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; info && i < count; ++i)
    out.push_back({info[i].x, info[i].y, info[i].width, info[i].height, info[i].primary != 0});
  if (info) XRRFreeMonitors(info);
  return out;
}

std::vector<Monitor> XineramaHeads(Display* display) {
  std::vector<Monitor> out;
  int event_base = 0, error_base = 0;
  if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display))
    return out;
  int count = 0;
  XineramaScreenInfo* info = XineramaQueryScreens(display, &count);
  for (int i = 0; info && i < count; ++i)
    out.push_back({info[i].x_org, info[i].y_org, info[i].width, info[i].height, false});
  if (info) XFree(info);
  return out;
}

}  // namespace

std::vector<Monitor> QueryMonitors(Display* display) {
  // The root window's size as the server has it now: Xlib's copy is from the
  // connection's start, and a nested server's RandR may tell of its first
  // head's size only.
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth);
  return ChooseMonitors(RandrMonitors(display), XineramaHeads(display), static_cast<int>(width),
                        static_cast<int>(height));
}

// The layout should come from QueryMonitors, because order and primary marks are compared too.
// Without RandR no handler is added, and an event base of -1 tells the destructor so.
MonitorWatch::MonitorWatch(Display* display, std::vector<Monitor> layout, Callback changed, void* data)
    : display_(display), layout_(std::move(layout)), changed_(changed), data_(data) {
  int error_base = 0;
  if (!XRRQueryExtension(display_, &event_base_, &error_base)) {
    event_base_ = -1;
    return;
  }
  XRRSelectInput(display_, DefaultRootWindow(display_),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  Fl::add_system_handler(&MonitorWatch::Handle, this);
}

MonitorWatch::~MonitorWatch() {
  // The toolkit removes a handler by its function: one watch lives at a time.
  if (event_base_ >= 0) Fl::remove_system_handler(&MonitorWatch::Handle);
}

int MonitorWatch::Handle(void* event, void* self) {
  auto& watch = *static_cast<MonitorWatch*>(self);
  auto* e = static_cast<XEvent*>(event);
  // The server assigns extension event numbers at run time, so they are compared relative to the
  // base. RRNotify carries both the CRTC and the output changes selected above.
  const int type = e->type - watch.event_base_;
  if (type != RRScreenChangeNotify && type != RRNotify) return 0;
  // The server tells of its configuration once when asked to report
  // changes; only a real change counts.
  if (QueryMonitors(watch.display_) != watch.layout_) watch.changed_(watch.data_);
  // The stored layout is not updated, so the callback runs again on each later RandR event while
  // the layout still differs.
  return 0;  // the toolkit follows screen changes too
}

}  // namespace mavu
