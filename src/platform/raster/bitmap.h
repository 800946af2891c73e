// An off-screen bitmap: the surface the saver draws into, a sprite's picture
// and its transparency mask. Pixels are kept in one of three formats:
//   k32Bit  one 32-bit word a pixel, 0x00RRGGBB (the top byte is always 0);
//   k8Bit   one byte a pixel, an index into the device palette (DevicePalette());
//   k1Bit   one bit a pixel, 0 = black, 1 = white, most significant bit first.
// Rows are contiguous; Stride() is the distance between rows in bytes.
// The raster operations work bitwise on pixel values, so black must be all
// zeros and white all ones in every format: the device palette keeps black at
// index 0 and white at index 255 for that reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace mavu {

// A colour as 0x00RRGGBB.
using Color = std::uint32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

enum class PixelFormat { k1Bit, k8Bit, k32Bit };

// Half-open rectangle: left and top inclusive, right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
};

// The bytes that a w x h bitmap of `format` holds its pixels in.
std::uint64_t BitmapBytes(PixelFormat format, int w, int h);

inline constexpr std::size_t kHugePageAdviceBytes = std::size_t{4} << 20;
// Marks the whole 2 MB pages inside [p, p + bytes) for transparent huge pages
// (a hint; nothing happens where the system does not offer them).
void AdviseHugePages(void* p, std::size_t bytes);

// Leaves new elements uninitialised unless a value is given, so that a
// decoder that writes every pixel does not first pay for clearing them.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  // Large pixel buffers ask for huge pages: a 12-megapixel picture is
  // otherwise written through some 12000 page faults as it is decoded.
  T* allocate(std::size_t n) {
    T* p = std::allocator<T>::allocate(n);
    if (n * sizeof(T) >= kHugePageAdviceBytes) AdviseHugePages(p, n * sizeof(T));
    return p;
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class Bitmap {
 public:
  Bitmap() = default;
  explicit Bitmap(PixelFormat format) : format_(format) {}
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  // A moved-from bitmap is left empty (0 x 0), never with a size but no pixels.
  Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }
  Bitmap& operator=(Bitmap&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  std::size_t Stride() const { return stride_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Resizes to w x h (negative sizes count as 0). The contents become black.
  // Throws std::bad_alloc when the memory cannot be had.
  void SetSize(int w, int h);
  // The same, but the contents are undefined: for code that writes every
  // pixel straight away (the picture decoders).
  void SetSizeUninitialized(int w, int h);
  // Changes the pixel format, converting the pixels (to 8 bits through the
  // device palette, to 1 bit: pure white is white, everything else black).
  void SetPixelFormat(PixelFormat format);

  std::uint8_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * stride_; }
  const std::uint8_t* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * stride_; }
  std::uint32_t* Row32(int y) { return reinterpret_cast<std::uint32_t*>(Row(y)); }
  const std::uint32_t* Row32(int y) const {
    return reinterpret_cast<const std::uint32_t*>(Row(y));
  }
  std::uint8_t* Bits() { return pixels_; }
  const std::uint8_t* Bits() const { return pixels_; }
  std::size_t ByteSize() const { return stride_ * static_cast<std::size_t>(height_); }

  // Makes the bitmap a w x h view of `pixels`, someone else's memory with
  // rows `stride` bytes apart (at least a row's bytes) that must outlive the
  // view, without allocating.
  void Wrap(std::uint8_t* pixels, int w, int h, std::size_t stride);
  // A view of `area` of this bitmap's pixels (as Wrap): the area lies
  // inside the bitmap, and on a 1-bit one starts at a whole byte.
  Bitmap View(const Rect& area);

  // Pixel access in the bitmap's own format (a colour for 32-bit, an index for
  // 8-bit, 0 or 1 for 1-bit). Slow; for tests and edge work, not for loops.
  std::uint32_t RawPixel(int x, int y) const;
  void SetRawPixel(int x, int y, std::uint32_t value);
  // The pixel as a colour, whatever the format.
  Color Pixel(int x, int y) const;

  // Fills r (clipped to the bitmap) with a solid brush of colour c.
  void FillRect(const Rect& r, Color c);

 private:
  PixelFormat format_ = PixelFormat::k32Bit;
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> data_;
  std::uint8_t* pixels_ = nullptr;  // data_.data(), or someone else's memory
};

// The raw pixel value that colour c has in a bitmap of the given format.
std::uint32_t RawValueOf(PixelFormat format, Color c);

}  // namespace mavu
