/*
 * Turns what a Wayland compositor shows into a Bitmap for pixel comparison, along two paths. For
 * sway, grim writes one PPM file per output, which is parsed, checked against the monitor's size
 * and copied to its place on a common bitmap. For KWin, a D-Bus call hands over the write end of a
 * pipe: the reply describes the image and the pipe carries its pixels, so both must agree before a
 * bitmap is made. Failures on either path come back as an empty bitmap.
 */
#include "e2e/screen_capture.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "e2e/bus_client.h"
#include "e2e/system_user.h"
#include "support/test_support.h"

namespace mavu::e2e {

Bitmap ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Exactly one whitespace byte ends the header. Skipping whitespace in general would also swallow
  // leading pixel bytes that happen to equal a blank or newline.
  in.get();
  Bitmap out;
  if (magic != "P6" || max != 255 || w <= 0 || h <= 0) return out;
  std::string rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, '\0');
  // A truncated file fails here, before SetSize, so the result stays empty rather than partly
  // filled.
  if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) return out;
  out.SetSize(w, h);
  const auto* p = reinterpret_cast<const unsigned char*>(rgb.data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3) out.SetRawPixel(x, y, static_cast<Color>(p[0] << 16 | p[1] << 8 | p[2]));
  return out;
}

namespace {

// A bitmap holding every monitor at its place.
Bitmap ScreenFor(const std::vector<Monitor>& monitors) {
  // The extent is measured from 0,0: 1280x720 at 0,0 beside 800x600 at 1280,0 gives 2080x720.
  int w = 0, h = 0;
  for (const Monitor& m : monitors) w = std::max(w, m.x + m.width), h = std::max(h, m.y + m.height);
  Bitmap screen;
  screen.SetSize(w, h);
  return screen;
}

void Place(Bitmap& screen, const Bitmap& piece, const Monitor& m) {
  for (int y = 0; y < std::min(piece.Height(), m.height); ++y)
    for (int x = 0; x < std::min(piece.Width(), m.width); ++x)
      screen.SetRawPixel(m.x + x, m.y + y, piece.RawPixel(x, y));
}

}  // namespace

Bitmap GrimCapture(const Desktop& sway, const std::vector<std::string>& names,
                   const std::vector<Monitor>& monitors) {
  Bitmap screen = ScreenFor(monitors);
  for (std::size_t i = 0; i < names.size() && i < monitors.size(); ++i) {
    const std::string file = sway.folder() + "capture-" + names[i] + ".ppm";
    if (RunCommand(sway.Inside({"grim", "-t", "ppm", "-o", names[i], file})) != 0) return Bitmap{};
    const Bitmap piece = ReadPpm(file);
    // This also catches a file ReadPpm could not read, whose bitmap is empty.
    if (piece.Width() != monitors[i].width || piece.Height() != monitors[i].height) return Bitmap{};
    Place(screen, piece, monitors[i]);
  }
  return screen;
}

namespace {

// The screenshot's description: its size, row stride and QImage format.
struct ShotInfo {
  std::uint32_t width = 0, height = 0, stride = 0, format = 0;
};

ShotInfo ReadShotInfo(sd_bus_message* reply) {
  ShotInfo info;
  if (sd_bus_message_enter_container(reply, 'a', "{sv}") <= 0) return info;
  // Entering returns 0 after the last entry and a negative value on error; both end the loop.
  while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
    const char* key = nullptr;
    const char* type = nullptr;
    sd_bus_message_read(reply, "s", &key);
    sd_bus_message_peek_type(reply, nullptr, &type);
    std::uint32_t* field = !std::strcmp(key, "width")    ? &info.width
                           : !std::strcmp(key, "height") ? &info.height
                           : !std::strcmp(key, "stride") ? &info.stride
                           : !std::strcmp(key, "format") ? &info.format
                                                         : nullptr;
    // For a variant the peeked type is that of its content. Unknown keys and other types are
    // skipped whole, keeping the reader aligned on the next entry; a field never filled stays 0.
    if (field && type && !std::strcmp(type, "u"))
      sd_bus_message_read(reply, "v", "u", field);
    else
      sd_bus_message_skip(reply, "v");
    sd_bus_message_exit_container(reply);
  }
  return info;
}

void AllowScreenshots(const Desktop& kwin) {
  const std::string folder = kwin.folder() + ".local/share/applications/";
  std::filesystem::create_directories(folder);
  // The link is resolved because the entry must name the real path of the running test binary,
  // which makes the D-Bus call itself.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  test::WriteFile(folder + "mavu32-e2e.desktop",
                  "[Desktop Entry]\nType=Application\nName=Mavu32 tests\nNoDisplay=true\nExec=" + self +
                      "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
}

// One CaptureArea call; the pixels (0xAARRGGBB words) read from its pipe.
Bitmap CaptureOnce(sd_bus* bus, const Monitor& m) {
  int pipe_fds[2];
  // Close-on-exec keeps the write end out of programs the test starts; a copy held there would
  // keep the read loop from reaching its end.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Bitmap{};
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int r = sd_bus_message_new_method_call(bus, &call, "org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                         "org.kde.KWin.ScreenShot2", "CaptureArea");
  // The 1 after the size counts the dictionary's entries: one key, its variant type and its value.
  // A negative r skips the remaining steps, while the cleanup below runs either way.
  if (r >= 0)
    r = sd_bus_message_append(call, "iiuua{sv}h", m.x, m.y, static_cast<std::uint32_t>(m.width),
                              static_cast<std::uint32_t>(m.height), 1, "native-resolution", "b", 1, pipe_fds[1]);
  // The timeout is in microseconds: 10 seconds.
  if (r >= 0) r = sd_bus_call(bus, call, 10'000'000, &error, &reply);
  // The call holds a copy of the pipe's end: both go, so the read below ends.
  sd_bus_message_unref(call);
  close(pipe_fds[1]);
  const ShotInfo info = r >= 0 ? ReadShotInfo(reply) : ShotInfo{};
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  std::string data;
  char buf[1 << 16];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) data.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  Bitmap out;
  // QImage's 32-bit formats (RGB32, ARGB32, premultiplied ARGB32): words 0xAARRGGBB.
  const bool words = info.format >= 4 && info.format <= 6;
  // A row may be padded but not shorter than its pixels: 800 pixels need a stride of at least 3200
  // bytes. With the length check, this keeps every row copy inside the data.
  if (!words || info.width == 0 || info.stride < info.width * 4 ||
      data.size() < std::size_t{info.stride} * info.height)
    return out;
  out.SetSize(static_cast<int>(info.width), static_cast<int>(info.height));
  for (int y = 0; y < out.Height(); ++y) {
    std::uint32_t* row = out.Row32(y);
    std::memcpy(row, data.data() + std::size_t{info.stride} * static_cast<std::size_t>(y), info.width * 4u);
    // Drops the alpha byte, so 0xFF102030 becomes 0x102030 and compares equal to a plain colour.
    for (int x = 0; x < out.Width(); ++x) row[x] &= 0xFFFFFF;
  }
  return out;
}

}  // namespace

Bitmap KwinCapture(const Desktop& kwin, const Monitor& m) {
  AllowScreenshots(kwin);
  BusClient bus(kwin.SessionBus());
  // Each attempt overwrites this, so after a timeout it holds the last, empty result.
  Bitmap shot;
  // KWin reads the desktop entry once it has noticed it.
  WaitUntil([&] { return !(shot = CaptureOnce(bus.bus(), m)).Empty(); }, 10s);
  return shot;
}

}  // namespace mavu::e2e
